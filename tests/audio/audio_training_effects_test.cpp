/*
 * Feeds small hand-made clips through the training effects chain and compares the samples that
 * come out. Each effect is first tried alone, with a Parameters value that leaves the others
 * neutral, so the expected numbers can be worked out by hand; later tests build the chain from a
 * difficulty profile. A chain keeps its fading phase, noise stream and filter state between calls
 * of apply, so a result depends on the clips applied before it. Tests that need a known start
 * therefore build a new chain from a fixed seed.
 */
#include "audio/audio_training_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "audio/audio_random.h"
#include "audio/pcm_samples.h"
#include "audio/pcm_test_helpers.h"
#include "training/audio_training_profile.h"
#include "common/session_random.h"
#include "training/training_difficulty.h"

namespace voxpile {
namespace {

using testing::constantPcm;
using testing::pcmFrom;
using testing::rmsOf;
using testing::samplesOf;

using Parameters = AudioTrainingEffects::Parameters;

// Plain volume: no tempo change, no fading, no noise.
Parameters volumeOnly(double volume) { return Parameters{1.0, 0.0, 0.0, 0.0, volume}; }

// The clip includes both ends of the 16-bit range, where clamping or a lopsided scale would show
// first. Any tempo change, fading or noise in the Beginner profile would break this equality too.
TEST(AudioTrainingEffectsVolume, BeginnerAtFullVolumeLeavesTheClipAsItIs) {
  const QByteArray clip = pcmFrom({0, 1, -1, 1234, -32768, 32767});
  AudioTrainingEffects effects(
      AudioTrainingProfile::fromDifficulty(5, TrainingDifficulty::Beginner, 1.0));
  EXPECT_EQ(effects.apply(clip), clip);
}

TEST(AudioTrainingEffectsVolume, ScalesRoundsHalvesAwayFromZeroAndClamps) {
  struct Case {
    double volume;
    std::vector<int> in, out;
  };
  // At 0.5, 3 becomes 1.5 and rounds to 2, and -3 mirrors it to -2. At 1.2, 32767 would become
  // about 39320 and is held at 32767. At 0.2, 7 becomes 1.4 and rounds to 1.
  const Case cases[] = {
      {0.5, {3, -3, 1, -1, 2, 32767, -32768}, {2, -2, 1, -1, 1, 16384, -16384}},
      {1.2, {32767, -32768, 10, -10, 5}, {32767, -32768, 12, -12, 6}},
      {0.2, {7, -7, 12}, {1, -1, 2}},
  };
  for (const Case& c : cases) {
    AudioTrainingEffects effects(volumeOnly(c.volume), 1);
    EXPECT_EQ(samplesOf(effects.apply(pcmFrom(c.in))), c.out) << "volume " << c.volume;
  }
}

TEST(AudioTrainingEffectsRounding, HalvesGoAwayFromZeroAndNothingElseDoes) {
  // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it gives exactly 1.0 in
  // floating point, so rounding by adding a half and flooring would return 1 instead of 0.
  const std::pair<double, qint64> cases[] = {
      {0.5, 1},
      {-0.5, -1},
      {2.5, 3},
      {-2.5, -3},
      {32766.5, 32767},
      {-32767.5, -32768},
      {0.49999999999999994, 0},
      {-0.49999999999999994, 0},
      {1.4999, 1},
      {-7.6, -8},
      {0.0, 0},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(roundHalfAwayFromZero(value), expected) << value;
  }
}

TEST(AudioTrainingEffectsVolume, EmptyClipIsReturnedAsTheSameBuffer) {
  AudioTrainingEffects effects(
      AudioTrainingProfile::fromDifficulty(5, TrainingDifficulty::Advanced, 1.0));
  const QByteArray empty;
  const QByteArray out = effects.apply(empty);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(out.constData(), empty.constData());
  // An empty clip takes no time, so the fading must not move on.
  EXPECT_EQ(effects.qsbPhase(), 0.0);
}

TEST(AudioTrainingEffectsTempo, OutputLengthFollowsTheFactor) {
  struct Case {
    double factor;
    qsizetype inSamples, outSamples;
  };
  // The length is rounded down: 24000 / 1.18 is 20338.98 and gives 20338. A clip with samples
  // keeps at least one, though 1 / 1.18 is below one. At 1.001 the clip keeps its full length
  // instead of shrinking to 23976, so a factor this close to 1 counts as no change.
  const Case cases[] = {
      {1.0, 24000, 24000},  {1.001, 24000, 24000}, {1.08, 24000, 22222},
      {1.18, 24000, 20338}, {1.18, 1, 1},          {1.18, 0, 0},
  };
  for (const Case& c : cases) {
    const QByteArray out = resampleByTempo(constantPcm(c.inSamples, 100), c.factor);
    EXPECT_EQ(out.size() / 2, c.outSamples) << c.factor << " x " << c.inSamples;
  }
}

TEST(AudioTrainingEffectsTempo, InterpolatesLinearlyAndRoundsHalvesAwayFromZero) {
  // Positions 0, 1.25 and 2.5.
  EXPECT_EQ(samplesOf(resampleByTempo(pcmFrom({0, 1, 2, 3}), 1.25)), (std::vector<int>{0, 1, 3}));
  // The mirrored ramp tells the rounding rules apart: position 2.5 holds -2.5, which must become
  // -3, while rounding halves upwards would give -2.
  EXPECT_EQ(samplesOf(resampleByTempo(pcmFrom({0, -1, -2, -3}), 1.25)),
            (std::vector<int>{0, -1, -3}));
  // Positions 0, 1.5, 3, 4.5 on a ramp.
  EXPECT_EQ(samplesOf(resampleByTempo(pcmFrom({0, 100, 200, 300, 400, 500, 600}), 1.5)),
            (std::vector<int>{0, 150, 300, 450}));
}

TEST(AudioTrainingEffectsTempo, StandardDifficultyShortensClipsThroughApply) {
  AudioTrainingEffects effects(
      AudioTrainingProfile::fromDifficulty(8, TrainingDifficulty::Standard, 1.0));
  // 22222 is the length the table above gives for 24000 samples at 1.08, so the profile's tempo
  // reaches the resampler. Only the length is checked, so noise in the output does not matter.
  EXPECT_EQ(effects.apply(constantPcm(24000, 0)).size() / 2, 22222);
}

TEST(AudioTrainingEffectsQsb, ZeroRateGivesConstantGainAndNeverMovesThePhase) {
  AudioTrainingEffects effects(Parameters{1.0, 0.5, 0.0, 0.0, 1.0}, 1);
  // Gain 1 - 0.5 / 2 = 0.75.
  for (int round = 0; round < 2; ++round) {
    // At 0.75, -1001 becomes -750.75 and rounds to -751, 2 becomes 1.5 and rounds to 2, and 32767
    // becomes 24575.25 and rounds to 24575. The second round must give the same samples, since the
    // phase stood still.
    EXPECT_EQ(samplesOf(effects.apply(pcmFrom({1000, -1001, 2, 32767}))),
              (std::vector<int>{750, -751, 2, 24575}));
    EXPECT_EQ(effects.qsbPhase(), 0.0);
  }
}

TEST(AudioTrainingEffectsQsb, FadingFollowsTheSineAndRunsOnAcrossClips) {
  // Depth 1 at 1 Hz: gain 0.5 at the start, 0 a quarter second in, 1 at three quarters.
  AudioTrainingEffects effects(Parameters{1.0, 1.0, 1.0, 0.0, 1.0}, 1);
  // One turn of the fading takes 24000 samples, so indexes 6000, 12000 and 18000 are its quarter
  // points and the phase is back at zero when the clip ends.
  const std::vector<int> first = samplesOf(effects.apply(constantPcm(24000, 10000)));
  EXPECT_EQ(first[0], 5000);
  EXPECT_EQ(first[6000], 0);
  EXPECT_EQ(first[12000], 5000);
  EXPECT_EQ(first[18000], 10000);
  EXPECT_NEAR(effects.qsbPhase(), 0.0, 1e-9);

  // A quarter second more: the next clip starts at the fading minimum.
  effects.apply(constantPcm(6000, 10000));
  EXPECT_NEAR(effects.qsbPhase(), std::numbers::pi / 2, 1e-9);
  // The clip starts a quarter turn in, so half a turn later, at index 12000, the gain is 1. The
  // one sample beyond 12000 makes that index exist and explains the extra step of 2 pi / 24000 in
  // the final phase.
  const std::vector<int> next = samplesOf(effects.apply(constantPcm(12001, 10000)));
  EXPECT_EQ(next[0], 0);
  EXPECT_EQ(next[12000], 10000);
  // Phase stays reduced to one turn: 1.25 + 0.5 turns end at three quarters of a turn.
  EXPECT_NEAR(effects.qsbPhase(), 1.5 * std::numbers::pi + 2 * std::numbers::pi / 24000, 1e-9);
}

TEST(AudioTrainingEffectsNoise, SignalNoiseHasTheCalibratedLevel) {
  // Shaped noise at 1/sqrt(15) of full scale times signalNoise times volume.
  AudioTrainingEffects effects(Parameters{1.0, 0.0, 0.0, 0.1, 0.5}, 3);
  const double rms = rmsOf(samplesOf(effects.apply(constantPcm(48000, 0))));
  // The expected level is about 423. Noise only approaches its level over many samples, hence two
  // seconds of it and a tolerance of about five percent.
  EXPECT_NEAR(rms, 32767.0 * 0.1 * 0.5 / std::sqrt(15.0), 20.0);
}

// The noise comes from the "audio" stream of the session's seeds, through a shaper that starts
// where its calibration left off, scaled by full scale, signalNoise and volume.
TEST(AudioTrainingEffectsNoise, NoiseIsTheShapedAudioStream) {
  AudioTrainingEffects effects(Parameters{1.0, 0.0, 0.0, 0.1, 0.8}, 9);
  const std::vector<int> out = samplesOf(effects.apply(constantPcm(200, 0)));

  SessionRandom random(9);
  SsbNoiseShaper shaper;
  std::vector<int> expected;
  for (int k = 0; k < 200; ++k) {
    // One draw per sample, in order, through a shaper of its own; an extra draw or a skipped
    // filter step in the chain would shift all that follows. Rounding comes once, after the
    // volume.
    const double noise = shaper.filter(audioNoise(random.audio())) * shaper.gain() * 32767.0 * 0.1;
    expected.push_back(static_cast<int>(std::round(noise * 0.8)));
  }
  EXPECT_EQ(out, expected);
}

TEST(AudioTrainingEffectsNoise, NoNoiseDrawsWhenSignalNoiseIsOff) {
  AudioTrainingEffects effects(Parameters{1.0, 0.0, 0.0, 0.0, 1.0}, 3);
  EXPECT_EQ(samplesOf(effects.apply(constantPcm(1000, 0))), std::vector<int>(1000, 0));
}

// The first and third clips are identical, so a test can tell what the chain's state adds to the
// same input.
std::vector<QByteArray> someClips() {
  std::vector<QByteArray> clips;
  std::vector<int> voice(9000);
  for (std::size_t i = 0; i < voice.size(); ++i) {
    voice[i] = static_cast<int>(12000 * std::sin(0.05 * static_cast<double>(i)));
  }
  clips.push_back(pcmFrom(voice));
  clips.push_back(constantPcm(3000, -2000));
  clips.push_back(pcmFrom(voice));
  return clips;
}

TEST(AudioTrainingEffectsDeterminism, SameSeedAndDifficultyProcessClipsIdentically) {
  const auto profile =
      AudioTrainingProfile::fromDifficulty(31337, TrainingDifficulty::Advanced, 0.8);
  AudioTrainingEffects a(profile);
  AudioTrainingEffects b(profile);
  AudioTrainingEffects otherSeed(
      AudioTrainingProfile::fromDifficulty(31338, TrainingDifficulty::Advanced, 0.8));
  const std::vector<QByteArray> clips = someClips();
  // All three chains take the same clips in the same order, which keeps their states comparable.
  // The neighbouring seed must already differ on the first clip.
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const QByteArray fromA = a.apply(clips[i]);
    EXPECT_EQ(fromA, b.apply(clips[i])) << "clip " << i;
    EXPECT_NE(fromA, otherSeed.apply(clips[i])) << "clip " << i;
  }
}

// Noise stream, filter state and fading phase carry over: the third clip sounds different from the
// same clip processed first by a fresh chain.
TEST(AudioTrainingEffectsDeterminism, StateCarriesFromClipToClip) {
  const auto profile = AudioTrainingProfile::fromDifficulty(77, TrainingDifficulty::Standard, 1.0);
  AudioTrainingEffects running(profile);
  const std::vector<QByteArray> clips = someClips();
  running.apply(clips[0]);
  running.apply(clips[1]);
  AudioTrainingEffects fresh(profile);
  EXPECT_NE(running.apply(clips[2]), fresh.apply(clips[2]));
}

}  // namespace
}  // namespace voxpile
