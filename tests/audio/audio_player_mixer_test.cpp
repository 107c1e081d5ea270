// The player on the real engine and mixer: what is heard, rendered sample by sample.
#include <gtest/gtest.h>

#include <QTest>
#include <QThreadPool>
#include <cmath>
#include <vector>

#include "audio/audio_player.h"
#include "audio/mixer_audio_engine.h"
#include "audio/noise_bed.h"
#include "audio/pcm_samples.h"
#include "common/manual_scheduler.h"
#include "support/wait.h"

namespace voxpile {
namespace {

constexpr double kTolerance = 1e-6;

// A clip holding one constant sample value, so every rendered sample tells whose clip it is.
QByteArray constantClip(qint16 value, int samples) {
  QByteArray clip(samples * 2, Qt::Uninitialized);
  for (int i = 0; i < samples; ++i) setPcmSample(clip.data(), i, value);
  return clip;
}

class PlayerOnMixerTest : public ::testing::Test {
 protected:
  PlayerOnMixerTest() : engine(std::make_shared<MixerAudioEngine>()), player(engine, scheduler) {
    engine->initialize();
  }

  // Renders the next `frames` frames at 24 kHz mono, as the device would pull them, then lets
  // the event loop deliver what the mixer announced.
  std::vector<float> render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames));
    engine->mixer().render(out.data(), frames, 1, 24000);
    rendered += frames;
    ManualScheduler::drainEvents();
    return out;
  }

  void startWithBed(const AudioTrainingProfile& profile) {
    player.setTrainingProfile(profile);
    waitOrThrow(player.startPlay());
    // The bed is decoded on the worker pool before it plays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->bedVoice() != 0; }, 10000));
    bed = generateNoiseBedPcm(profile.audioSeed(), profile.crashRate());
    rendered = 0;
  }

  // Largest difference between what was rendered and the bed alone at `volume`; `first` is the
  // bed frame of out[0].
  double distanceFromBed(const std::vector<float>& out, qint64 first, double volume) const {
    double worst = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
      const qint64 at = (first + static_cast<qint64>(i)) % pcmSampleCount(bed);
      const double expected = pcmSampleAt(bed.constData(), at) / 32768.0 * volume;
      worst = std::max(worst, std::abs(out[i] - expected));
    }
    return worst;
  }

  ManualScheduler scheduler;
  std::shared_ptr<MixerAudioEngine> engine;
  AudioPlayer player;
  QByteArray bed;
  qint64 rendered = 0;
};

TEST_F(PlayerOnMixerTest, ClipsAreHeardInOrderAndAResetCutsTheFirstAndDropsTheSecond) {
  waitOrThrow(player.startPlay());
  player.addAudioData(constantClip(1000, 2400));
  player.addAudioData(constantClip(2000, 1200));
  for (float sample : render(2400)) ASSERT_NEAR(sample, 1000 / 32768.0, kTolerance);
  for (float sample : render(1200)) ASSERT_NEAR(sample, 2000 / 32768.0, kTolerance);
  for (float sample : render(100)) ASSERT_EQ(sample, 0.0f);
  EXPECT_TRUE(player.isIdle());

  player.addAudioData(constantClip(1000, 2400));
  player.addAudioData(constantClip(2000, 2400));
  for (float sample : render(600)) ASSERT_NEAR(sample, 1000 / 32768.0, kTolerance);
  player.addAudioData(constantClip(3000, 1200), {.isResetCurrentStream = true});
  for (float sample : render(1200)) ASSERT_NEAR(sample, 3000 / 32768.0, kTolerance);
  for (float sample : render(4800)) ASSERT_EQ(sample, 0.0f);
  EXPECT_TRUE(player.isIdle());
}

TEST_F(PlayerOnMixerTest, WatchdogEndsAClipWhoseEndNeverComes) {
  waitOrThrow(player.startPlay());
  player.addAudioData(constantClip(1000, 24000));  // one second, never rendered
  player.addAudioData(constantClip(2000, 2400));
  scheduler.advance(3999);
  for (float sample : render(10)) ASSERT_NEAR(sample, 1000 / 32768.0, kTolerance);
  scheduler.advance(1);
  for (float sample : render(2400)) ASSERT_NEAR(sample, 2000 / 32768.0, kTolerance);
}

TEST_F(PlayerOnMixerTest, BedIsSilentUnderTheOperatorDuckedUnderCallersAndBackAfterTheQueue) {
  // Beginner: no tempo change, fading or in-signal noise, so a silent caller clip stays silent and
  // only the bed is heard.
  const auto profile = AudioTrainingProfile::fromDifficulty(7, TrainingDifficulty::Beginner);
  ASSERT_NO_FATAL_FAILURE(startWithBed(profile));
  const double full = profile.noiseBedVolume();
  EXPECT_LT(distanceFromBed(render(2400), 0, full), kTolerance);

  // The operator speaks for 0.5 s: after the 30 ms fade the bed is gone.
  player.addAudioData(QByteArray(24000, '\0'), {.isMyAudio = true});
  render(720);
  for (float sample : render(2400)) ASSERT_EQ(sample, 0.0f);
  render(12000 - 720 - 2400);  // the operator's clip ends here

  // A caller follows at once: the bed comes up to 0.45 of its volume.
  player.addAudioData(QByteArray(24000, '\0'));
  render(720);
  qint64 from = rendered;
  EXPECT_LT(distanceFromBed(render(4800), from, 0.45 * full), kTolerance);
  render(12000 - 720 - 4800);  // the caller ends and the queue is dry

  // 350 ms later the bed is back at full volume.
  EXPECT_TRUE(player.isIdle());
  render(8400);
  from = rendered;
  EXPECT_LT(distanceFromBed(render(2400), from, full), kTolerance);
}

TEST_F(PlayerOnMixerTest, TwoStartsNeverLayerTwoBeds) {
  const auto profile = AudioTrainingProfile::fromDifficulty(3, TrainingDifficulty::Standard);
  player.setTrainingProfile(profile);
  // A second start while the first bed is still being decoded, and another once it plays.
  waitOrThrow(player.startPlay());
  waitOrThrow(player.startPlay());
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine->bedVoice() != 0; }, 10000));
  waitOrThrow(player.startPlay());
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine->bedVoice() != 0; }, 10000));
  // A stray second start would be decoding its bed on the worker pool: let it finish and play.
  QThreadPool::globalInstance()->waitForDone();
  ManualScheduler::drainEvents();
  bed = generateNoiseBedPcm(profile.audioSeed(), profile.crashRate());
  EXPECT_LT(distanceFromBed(render(4800), 0, profile.noiseBedVolume()), kTolerance);

  player.stopPlay();
  ManualScheduler::drainEvents();
  for (float sample : render(480)) ASSERT_EQ(sample, 0.0f);
}

}  // namespace
}  // namespace voxpile
