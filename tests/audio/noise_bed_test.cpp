#include "audio/noise_bed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "audio/audio_random.h"
#include "audio/pcm_test_helpers.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

using testing::rmsOf;
using testing::samplesOf;

// Real numbers of the audio code are made from a 26-bit and a 27-bit bounded draw, in that
// order, and not from the stream's own real-number draw; recorded audio seeds depend on it.
TEST(NoiseBedRandom, RealNumbersComeFromTwoBoundedDraws) {
  RandomStream stream(99);
  RandomStream reference(99);
  for (int i = 0; i < 5; ++i) {
    const double a = reference.nextInt(1 << 26);
    const double b = reference.nextInt(1 << 27);
    EXPECT_EQ(audioUniform(stream), (a * 134217728.0 + b) / 9007199254740992.0);
  }
  EXPECT_EQ(stream, reference);
}

int maxAbs(const std::vector<int>& samples) {
  int peak = 0;
  for (const int s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

TEST(NoiseBed, IsEightSecondsLevelledToPointTwelveOfFullScale) {
  for (const double crashRate : {0.0, 0.3, 0.7}) {
    const QByteArray bed = generateNoiseBedPcm(12345, crashRate);
    ASSERT_EQ(bed.size(), 384000) << crashRate;
    // 0.12 x 32767 = 3932; clamping of rare crash peaks may pull it down slightly.
    EXPECT_NEAR(rmsOf(samplesOf(bed)), 3932.0, 40.0) << crashRate;
  }
}

// A recorded audio seed must replay the same bed forever. Never update these values to make a
// changed generator pass.
TEST(NoiseBedGolden, SamplesOfSeedOneAreFrozen) {
  const std::vector<int> s = samplesOf(generateNoiseBedPcm(1, 0.7));
  const std::pair<std::size_t, int> expected[] = {
      {0, 1730},     {1, 6340},     {2, 8288},      {100, 2426},
      {4799, -4491}, {4800, -4195}, {100000, -693}, {191999, -3456},
  };
  for (const auto& [index, value] : expected) EXPECT_EQ(s[index], value) << "sample " << index;
}

TEST(NoiseBed, SameSeedAndRateGiveTheSameBytes) {
  const QByteArray a = generateNoiseBedPcm(4711, 0.7);
  EXPECT_EQ(a, generateNoiseBedPcm(4711, 0.7));
  EXPECT_NE(a, generateNoiseBedPcm(4712, 0.7));
  // Negative and large seeds are used directly as well.
  EXPECT_EQ(generateNoiseBedPcm(-3, 0.3), generateNoiseBedPcm(-3, 0.3));
}

// Without crashes the bed is shaped hiss whose peaks stay within a few RMS; frequent crashes (3 to
// 8 times the hiss) drive it into full scale.
TEST(NoiseBed, StaticCrashesOnlyWhenTheRateIsAboveZero) {
  const std::vector<int> quiet = samplesOf(generateNoiseBedPcm(2024, 0.0));
  EXPECT_LT(maxAbs(quiet), 6 * 3932);

  const std::vector<int> crashy = samplesOf(generateNoiseBedPcm(2024, 20.0));
  EXPECT_GE(maxAbs(crashy), 32000);
}

// The loop jumps from the last sample back to the first. Band-limited noise is smooth from sample
// to sample, so its second differences are small; across the loop point they must stay as small as
// anywhere else, which a jump between unrelated samples would not.
TEST(NoiseBed, LoopPointHasNoClick) {
  for (qint64 seed = 1; seed <= 10; ++seed) {
    const std::vector<int> s = samplesOf(generateNoiseBedPcm(seed, 0.0));
    const std::size_t n = s.size();
    auto at = [&](std::size_t i) { return static_cast<double>(s[i % n]); };
    auto secondDifference = [&](std::size_t i) { return at(i + 2) - 2.0 * at(i + 1) + at(i); };
    double sum = 0.0;
    for (std::size_t i = 0; i + 2 < n; ++i) sum += secondDifference(i) * secondDifference(i);
    const double typical = std::sqrt(sum / static_cast<double>(n - 2));
    // The two second differences that straddle the loop point.
    EXPECT_LT(std::abs(secondDifference(n - 2)), 4.0 * typical) << "seed " << seed;
    EXPECT_LT(std::abs(secondDifference(n - 1)), 4.0 * typical) << "seed " << seed;
  }
}

}  // namespace
}  // namespace voxpile
