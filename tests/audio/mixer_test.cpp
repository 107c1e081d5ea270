/*
 * Calls render by hand in place of a sound device and compares the floats with known 16-bit
 * samples. A sound handle stands for the clip's data and a voice handle for one playing of it,
 * with 0 for no voice. Ends travel by a second path: a render or a stop retires the voice at once,
 * but soundEnded arrives only when the Qt event loop turns, so the tests turn the loop before they
 * count signals. The last test renders on a thread of its own while the main thread changes
 * voices.
 */
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "audio/pcm_test_helpers.h"

namespace voxpile {
namespace {

using testing::pcmFrom;

// The buffer starts at -99, a value no clip produces, so a frame the mixer fails to write cannot
// pass for silence. Channels are interleaved: frame f starts at index f * channels.
std::vector<float> render(Mixer& mixer, int frames, int channels = 1, int rate = 24000) {
  std::vector<float> out(static_cast<std::size_t>(frames * channels), -99.0f);
  mixer.render(out.data(), frames, channels, rate);
  return out;
}

// Dividing a 16-bit value by a power of two is exact in a float, so tests can compare with
// EXPECT_EQ. -32768 becomes -1.0, and 32767 stays just below 1.0.
float full(int sample) { return static_cast<float>(sample) / 32768.0f; }

// Lets the event loop run a few turns, so queued announcements arrive.
void turnEventLoop() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(Mixer, PlaysAClipSampleExactlyAt24kHzAcrossRenderBoundaries) {
  const std::vector<int> samples = {32767, -32768, 1, -1, 0, 12345, -23456, 7};
  Mixer mixer;
  QByteArray pcm = pcmFrom(samples);
  pcm.append('\x7f');  // a trailing odd byte is no sample
  const MixerSoundHandle sound = mixer.createSound(pcm);
  ASSERT_NE(mixer.play(sound, 1.0, false), 0u);

  std::vector<float> out = render(mixer, 3);
  // After the first 3 frames, chunks of 1 and 4 end exactly on the eighth and last sample. The
  // chunk of 5 then lies wholly past the end and must be silent, which makes 13 frames.
  for (const int chunk : {1, 4, 5}) {
    const std::vector<float> more = render(mixer, chunk);
    out.insert(out.end(), more.begin(), more.end());
  }
  ASSERT_EQ(out.size(), 13u);
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i], i < samples.size() ? full(samples[i]) : 0.0f) << i;
  }
}

TEST(Mixer, SumsVoicesFromTheFrameEachStartedAt) {
  Mixer mixer;
  const MixerSoundHandle a = mixer.createSound(pcmFrom({1000, 2000, 3000, 4000}));
  const MixerSoundHandle b = mixer.createSound(pcmFrom({100, 200, 300}));
  mixer.play(a, 1.0, false);
  const std::vector<float> first = render(mixer, 2);
  // b starts with the next frame rendered, two frames into a, so its 100 meets a's 3000 and its
  // 200 meets a's 4000. It then plays its 300 alone.
  mixer.play(b, 1.0, false);
  const std::vector<float> second = render(mixer, 4);
  EXPECT_EQ(first, (std::vector<float>{full(1000), full(2000)}));
  EXPECT_EQ(second,
            (std::vector<float>{full(3000) + full(100), full(4000) + full(200), full(300), 0.0f}));
}

TEST(Mixer, LoopingVoiceWrapsAroundAndNeverEnds) {
  Mixer mixer;
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  const std::vector<int> samples = {10, 20, 30, 40, 50};
  const MixerSoundHandle sound = mixer.createSound(pcmFrom(samples));
  const MixerVoiceHandle voice = mixer.play(sound, 1.0, true);
  // 13 frames over 5 samples wrap twice and stop in mid-clip, on sample 12 % 5 = 2, whose value is
  // 30.
  const std::vector<float> out = render(mixer, 13);
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], full(samples[i % 5])) << i;
  turnEventLoop();
  EXPECT_TRUE(mixer.isVoiceActive(voice));
  EXPECT_EQ(ended.count(), 0);
}

// A constant clip shows the gain frame by frame: it moves linearly from the old volume to the
// target over the duration counted in frames at the render rate, then stays there.
TEST(Mixer, FadeMovesLinearlyToTheTargetOverTheDuration) {
  struct Case {
    double from;
    double to;
    qint64 durationMs;
    int rate;
  };
  for (const Case c :
       {Case{1.0, 0.0, 10, 24000}, Case{0.2, 0.8, 30, 48000}, Case{1.0, 0.45, 350, 48000}}) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to << " over " << c.durationMs
                                      << " ms at " << c.rate << " Hz");
    Mixer mixer;
    // 16384 is 0.5 of full scale, so each output sample is half the gain. The clip loops so that
    // it cannot run out during the fade.
    const MixerVoiceHandle voice =
        mixer.play(mixer.createSound(testing::constantPcm(24000, 16384)), c.from, true);
    mixer.fadeVolume(voice, c.to, c.durationMs);
    // Starting a fade changes nothing yet: the volume moves only as frames are rendered.
    EXPECT_EQ(mixer.voiceVolume(voice), c.from);

    const int total = static_cast<int>(c.durationMs * c.rate / 1000);
    // The fade is split over two renders to show that its progress carries over. For 0.2 to 0.8
    // over 30 ms at 48 kHz, 720 of 1440 frames bring the volume to 0.5.
    const std::vector<float> firstHalf = render(mixer, total / 2, 2, c.rate);
    EXPECT_NEAR(mixer.voiceVolume(voice), (c.from + c.to) / 2, 1e-9);
    const std::vector<float> secondHalf = render(mixer, total - total / 2 + 10, 2, c.rate);
    // Compared exactly: the volume must land on the target itself, with no rounding error left
    // from the steps.
    EXPECT_EQ(mixer.voiceVolume(voice), c.to);

    std::vector<float> out = firstHalf;
    out.insert(out.end(), secondHalf.begin(), secondHalf.end());
    for (int k = 0; k < total + 10; ++k) {
      // Frame 0 still has the old volume, and frame `total` is the first at the target. From 1.0
      // to 0.0 over 240 frames, frame 60 has gain 0.75 and the output is 0.375.
      const double gain = k < total ? c.from + (c.to - c.from) * k / total : c.to;
      ASSERT_NEAR(out[static_cast<std::size_t>(2 * k)], 0.5 * gain, 1e-6) << k;
      ASSERT_EQ(out[static_cast<std::size_t>(2 * k)], out[static_cast<std::size_t>(2 * k + 1)]);
    }
  }
}

TEST(Mixer, FadeOfNoDurationSetsTheVolumeAtOnce) {
  Mixer mixer;
  const MixerVoiceHandle voice =
      mixer.play(mixer.createSound(testing::constantPcm(100, 16384)), 1.0, true);
  // No render is needed for the new volume to show, unlike a fade that has a duration. The sample
  // is then 0.5 * 0.25 = 0.125.
  mixer.fadeVolume(voice, 0.25, 0);
  EXPECT_DOUBLE_EQ(mixer.voiceVolume(voice), 0.25);
  EXPECT_EQ(render(mixer, 1), std::vector<float>{0.125f});
}

TEST(Mixer, VoicePlayedOnceEndsAfterTheRenderHoldingItsLastSample) {
  Mixer mixer;
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  const MixerSoundHandle sound = mixer.createSound(testing::constantPcm(100, 1000));
  const MixerVoiceHandle voice = mixer.play(sound, 1.0, false);

  render(mixer, 99);
  turnEventLoop();
  EXPECT_TRUE(mixer.isVoiceActive(voice));
  EXPECT_EQ(ended.count(), 0);

  // The first frame holds the hundredth and last sample. The voice is over as soon as this render
  // returns, before the event loop has turned.
  EXPECT_EQ(render(mixer, 2), (std::vector<float>{full(1000), 0.0f}));
  EXPECT_FALSE(mixer.isVoiceActive(voice));
  EXPECT_EQ(mixer.activeVoiceCount(sound), 0);
  EXPECT_EQ(ended.count(), 0);  // never announced from inside render
  ASSERT_TRUE(ended.wait(2000));
  // Taking the signal out empties the spy, so the zero count below proves that no second
  // announcement follows.
  EXPECT_EQ(ended.takeFirst().at(0).value<MixerSoundHandle>(), sound);
  turnEventLoop();
  EXPECT_EQ(ended.count(), 0);  // once
}

// Stopping ends a voice at once and announces the sound on a later turn when it was the sound's
// last voice; freeing ends the voices silently and the sound is gone.
TEST(Mixer, StopAnnouncesTheSoundAfterItsLastVoiceAndFreeAnnouncesNothing) {
  Mixer mixer;
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  const MixerSoundHandle stopped = mixer.createSound(testing::constantPcm(1000, 1000));
  const MixerSoundHandle freed = mixer.createSound(testing::constantPcm(1000, 2000));
  const MixerVoiceHandle first = mixer.play(stopped, 1.0, false);
  // The second voice loops, so the sound cannot end by itself: only the later stop can bring its
  // announcement.
  const MixerVoiceHandle second = mixer.play(stopped, 1.0, true);
  const MixerVoiceHandle gone = mixer.play(freed, 1.0, true);
  render(mixer, 10);
  EXPECT_EQ(mixer.activeVoiceCount(stopped), 2);

  mixer.stopVoice(first);
  turnEventLoop();
  EXPECT_FALSE(mixer.isVoiceActive(first));
  EXPECT_EQ(mixer.activeVoiceCount(stopped), 1);
  EXPECT_EQ(ended.count(), 0);  // the sound still has a voice

  mixer.stopVoice(second);
  mixer.stopVoice(second);  // already ended: ignored
  mixer.freeSound(freed);
  // Still zero although the last voice was stopped, because the announcement waits for the event
  // loop and does not run inside stopVoice.
  EXPECT_EQ(ended.count(), 0);
  EXPECT_FALSE(mixer.isVoiceActive(gone));
  // Handles of ended voices and freed sounds may still be passed in: the volume reads as 0 and
  // play returns 0.
  EXPECT_EQ(mixer.voiceVolume(gone), 0.0);
  EXPECT_EQ(render(mixer, 3), std::vector<float>(3, 0.0f));
  EXPECT_EQ(mixer.play(freed, 1.0, false), 0u);

  ASSERT_TRUE(ended.wait(2000));
  turnEventLoop();
  ASSERT_EQ(ended.count(), 1);
  EXPECT_EQ(ended.at(0).at(0).value<MixerSoundHandle>(), stopped);
}

TEST(Mixer, FreeingASoundThatPlayedOutBeforeTheLoopTurnedAnnouncesNothing) {
  Mixer mixer;
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  const MixerSoundHandle sound = mixer.createSound(pcmFrom({1, 2}));
  mixer.play(sound, 1.0, false);
  render(mixer, 4);
  // The two samples have played out and the loop has not turned, so the end is still unannounced.
  // Freeing must drop it, or a listener would receive the handle of a sound that no longer exists.
  mixer.freeSound(sound);
  turnEventLoop();
  EXPECT_EQ(ended.count(), 0);
}

TEST(Mixer, GivesNoVoiceBeyondTheLimitOrForAnUnknownSound) {
  Mixer mixer;
  const MixerSoundHandle sound = mixer.createSound(testing::constantPcm(10, 100));
  EXPECT_EQ(mixer.play(sound + 1, 1.0, false), 0u);

  std::vector<MixerVoiceHandle> voices;
  // Looping voices hold their slots, so the limit is reached with all of them still active.
  for (int i = 0; i < Mixer::kMaxVoices; ++i) voices.push_back(mixer.play(sound, 1.0, true));
  for (std::size_t i = 0; i < voices.size(); ++i) {
    ASSERT_NE(voices[i], 0u);
    if (i > 0) {
      EXPECT_NE(voices[i], voices[i - 1]);
    }
  }
  EXPECT_EQ(mixer.play(sound, 1.0, false), 0u);
  EXPECT_EQ(mixer.activeVoiceCount(sound), Mixer::kMaxVoices);

  // A stopped voice gives its slot up even before the event loop turned; handles are new.
  mixer.stopVoice(voices[5]);
  const MixerVoiceHandle next = mixer.play(sound, 1.0, false);
  EXPECT_NE(next, 0u);
  // The new handle must differ from all earlier ones, that of the stopped voice included, or a
  // caller holding the old handle would control the new voice.
  EXPECT_EQ(std::count(voices.begin(), voices.end(), next), 0);
}

TEST(Mixer, InterpolatesTo48kHzStereoWithTheSameSignalOnBothChannels) {
  Mixer mixer;
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  const MixerSoundHandle sound = mixer.createSound(pcmFrom({8000, 16000, -8000}));
  const MixerVoiceHandle voice = mixer.play(sound, 1.0, false);
  const std::vector<float> out = render(mixer, 7, 2, 48000);
  // At twice the clip's rate, frame f reads position f / 2, and odd frames lie midway: frame 3 is
  // (16000 - 8000) / 2 = 4000. After the last sample the line runs towards zero, so frame 5 is
  // -4000.
  const std::vector<float> left = {full(8000),  full(12000), full(16000), full(4000),
                                   full(-8000), full(-4000), 0.0f};
  for (std::size_t f = 0; f < left.size(); ++f) {
    EXPECT_FLOAT_EQ(out[2 * f], left[f]) << f;
    EXPECT_EQ(out[2 * f + 1], out[2 * f]) << f;
  }
  EXPECT_FALSE(mixer.isVoiceActive(voice));
  EXPECT_TRUE(ended.wait(2000));

  // Looping, the last sample leads back into the first.
  mixer.play(sound, 1.0, true);
  const std::vector<float> looped = render(mixer, 8, 1, 48000);
  // Frame 5 lies midway between the last sample and the first: (-8000 + 8000) / 2 = 0. Frame 6 is
  // the first sample again.
  EXPECT_FLOAT_EQ(looped[5], full(0));
  EXPECT_FLOAT_EQ(looped[6], full(8000));
  EXPECT_FLOAT_EQ(looped[7], full(12000));
}

// The audio thread renders without pause while the event loop plays, fades, stops and frees
// sounds: every voice that plays out or is stopped is announced once, a freed sound never, and
// nothing is read after it was freed (the sanitizer build sees such reads).
TEST(Mixer, RendersOnAnotherThreadWhileTheEventLoopChangesVoices) {
  Mixer mixer;
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> buffer(512 * 2);
    while (!stop.load()) mixer.render(buffer.data(), 512, 2, 48000);
  });

  const MixerVoiceHandle bed =
      mixer.play(mixer.createSound(testing::constantPcm(4800, 300)), 0.5, true);
  std::vector<MixerSoundHandle> announce;
  std::vector<MixerSoundHandle> freed;
  for (int i = 0; i < 300; ++i) {
    // At most 30 samples, or 60 frames at 48 kHz, so a single render of 512 frames can play a
    // whole clip out.
    const MixerSoundHandle sound = mixer.createSound(testing::constantPcm(24 + i % 7, 1000 + i));
    // Sounds take turns by i % 3: 0 loops and is stopped, 1 is freed, and 2 plays out by itself.
    const MixerVoiceHandle voice = mixer.play(sound, 1.0, i % 3 == 0);
    mixer.fadeVolume(bed, i % 2 == 0 ? 0.1 : 0.9, 5);
    if (i % 3 == 1) {
      // The audio thread may already have played this clip out. The loop has not turned since
      // play, so that end is still unannounced and the free must silence it.
      mixer.freeSound(sound);
      freed.push_back(sound);
    } else if (voice != 0) {  // every voice may be busy when the audio thread lags
      if (i % 3 == 0) mixer.stopVoice(voice);
      announce.push_back(sound);
    }
    QCoreApplication::processEvents();
  }
  // Waits for the expected number of signals, but for no more than 500 times 20 ms, or 10 seconds,
  // so a lost announcement fails the test instead of hanging it.
  for (int tries = 0; tries < 500 && ended.count() < std::ssize(announce); ++tries) {
    ended.wait(20);
  }
  stop = true;
  // The thread must have finished before the mixer it renders from is destroyed. One more turn of
  // the loop then lets a surplus announcement show up.
  audio.join();
  QCoreApplication::processEvents();

  EXPECT_TRUE(mixer.isVoiceActive(bed));
  std::vector<MixerSoundHandle> announced;
  for (const QList<QVariant>& args : ended) {
    announced.push_back(args.at(0).value<MixerSoundHandle>());
  }
  // Ends may be announced out of order, so they are sorted. `announce` is left in order of
  // creation, which relies on later sounds having larger handles.
  std::sort(announced.begin(), announced.end());
  EXPECT_EQ(announced, announce);
  // Without this check, two empty lists would compare equal and the test would prove nothing.
  EXPECT_FALSE(announce.empty());
}

}  // namespace
}  // namespace voxpile
