// The mixer played in virtual time: clips end when the scheduler's clock says so.
#include "audio/scheduled_audio_device.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "audio/audio_player.h"
#include "audio/mixer.h"
#include "audio/mixer_audio_engine.h"
#include "audio/pcm_samples.h"
#include "common/manual_scheduler.h"

namespace voxpile {
namespace {

// The buffer starts uninitialized, which is fine only because the loop writes every sample.
QByteArray constantClip(qint16 value, int samples) {
  QByteArray clip(samples * 2, Qt::Uninitialized);
  for (int i = 0; i < samples; ++i) setPcmSample(clip.data(), i, value);
  return clip;
}

TEST(ScheduledAudioDeviceTest, AClipEndsWhenTheVirtualClockHasPlayedItAndNotBefore) {
  ManualScheduler scheduler;
  Mixer mixer;
  ScheduledAudioDevice device(scheduler);
  std::vector<float> heard;
  device.setSink([&](const float* samples, int frames, qint64) {
    heard.insert(heard.end(), samples, samples + frames);
  });
  // -1 means the end has not been reported; the virtual clock never yields it here.
  qint64 endedAtMs = -1;
  QObject::connect(&mixer, &Mixer::soundEnded, [&] { endedAtMs = scheduler.now(); });
  device.open(mixer);
  EXPECT_EQ(device.sampleRate(), 24000);

  scheduler.advance(30);
  const MixerSoundHandle sound = mixer.createSound(constantClip(1000, 24000 * 2));  // 2 s
  ASSERT_NE(mixer.play(sound, 1.0, false), 0u);
  // The clock now reads 2020 ms, 10 ms short of the clip's end. The next advance passes the end
  // and stops at 2060 ms, so the recorded 2030 shows that the signal fires at the due moment and
  // not at the end of the advance.
  scheduler.advance(1990);
  EXPECT_EQ(endedAtMs, -1) << "two seconds have not been played yet";
  scheduler.advance(40);
  EXPECT_EQ(endedAtMs, 2030) << "started at 30 ms, so its last sample is due at 2030 ms";

  // Brings the sink up to the clock's 2060 ms before the samples are counted, at 24 mono frames
  // per millisecond.
  device.renderDue();
  ASSERT_EQ(heard.size(), 24u * 2060u);
  // 1000 / 32768 is exactly representable as a float, so the samples can be compared with ==
  // instead of a tolerance.
  const float level = 1000 / 32768.0f;
  int loud = 0;
  for (float s : heard) loud += s == level ? 1 : 0;
  EXPECT_EQ(loud, 48000) << "every sample of the clip, once";
  EXPECT_EQ(heard[24 * 30], level) << "the clip starts at the sample of the moment it was played";
  EXPECT_EQ(heard[24 * 30 - 1], 0.0f);
  EXPECT_EQ(heard[24 * 2030 - 1], level);
  EXPECT_EQ(heard[24 * 2030], 0.0f);
}

TEST(ScheduledAudioDeviceTest, ThePlayerTurnsIdleInVirtualTimeAndCloseStopsRendering) {
  ManualScheduler scheduler;
  auto device = std::make_unique<ScheduledAudioDevice>(scheduler);
  // The engine takes ownership of the device below, so this raw pointer is usable only while the
  // engine keeps it alive.
  ScheduledAudioDevice* output = device.get();
  auto engine = std::make_shared<MixerAudioEngine>(std::move(device));
  engine->initialize();
  AudioPlayer player(engine, scheduler);
  QCoro::waitFor(player.startPlay());

  player.addAudioData(constantClip(500, 12000));  // 0.5 s
  player.addAudioData(constantClip(700, 12000));
  // The two half-second clips play one after the other, so the player is still busy at 990 ms and
  // idle by 1020 ms, past their joint end at 1000 ms.
  scheduler.advance(990);
  EXPECT_FALSE(player.isIdle());
  scheduler.advance(30);
  EXPECT_TRUE(player.isIdle());

  engine->shutdown();
  EXPECT_FALSE(output->isOpen());
  // Both counts are taken after shutdown, so a further virtual second must add no frames and leave
  // no more timers pending than now.
  const qint64 frames = output->renderedFrames();
  const int timers = scheduler.pendingTimers();
  scheduler.advance(1000);
  EXPECT_EQ(output->renderedFrames(), frames);
  EXPECT_LE(scheduler.pendingTimers(), timers);
}

// A card-like steady stream when a period is set: buffers keep coming while only a looping bed
// plays, and a fade started midway takes effect from that moment.
TEST(ScheduledAudioDeviceTest, WithAPeriodItRendersSteadilyAndAChangeTakesEffectWhenMade) {
  ManualScheduler scheduler;
  Mixer mixer;
  ScheduledAudioDevice device(scheduler, {.periodMs = 10, .sampleRate = 48000, .channels = 2});
  std::vector<qint64> bufferEnds;
  std::vector<float> heard;
  device.setSink([&](const float* samples, int frames, qint64 endMs) {
    bufferEnds.push_back(endMs);
    // Frames are interleaved stereo, so each one adds two floats.
    heard.insert(heard.end(), samples, samples + 2 * frames);
  });
  device.open(mixer);
  // The clip is far shorter than the 35 ms it has to sound, so only looping keeps it going.
  const MixerSoundHandle bed = mixer.createSound(constantClip(1000, 100));
  const MixerVoiceHandle voice = mixer.play(bed, 1.0, true);
  // 35 ms falls inside the 10 ms period from 30 to 40, so a change applied only at period
  // boundaries would miss the checks below.
  scheduler.advance(35);
  mixer.fadeVolume(voice, 0.0, 0);
  scheduler.advance(15);
  EXPECT_EQ(device.renderedFrames(), 48 * 50);
  EXPECT_EQ(bufferEnds.back(), 50);
  // A lower bound, since the change at 35 ms may split a period into two buffers.
  EXPECT_GE(bufferEnds.size(), 5u);
  const float level = 1000 / 32768.0f;
  // Frame 48 * 35 - 1 = 1679 is the last before the fade and still has full level; frame 1680 is
  // already silent.
  EXPECT_EQ(heard[2 * (48 * 35 - 1)], level);
  EXPECT_EQ(heard[2 * (48 * 35 - 1) + 1], level) << "both channels";
  EXPECT_EQ(heard[2 * 48 * 35], 0.0f);
}

}  // namespace
}  // namespace voxpile
