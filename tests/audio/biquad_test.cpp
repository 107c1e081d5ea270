#include "audio/biquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/audio_random.h"
#include "audio/ssb_noise_shaper.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

// At a quarter of the sample rate cos w0 = 0 and sin w0 = 1, so with Q 0.5 (alpha 1, a0 2) the
// cookbook coefficients are small exact fractions.
TEST(BiquadDesign, QuarterRateCoefficientsAreTheCookbookFractions) {
  const Biquad low = Biquad::lowPass(24000, 6000, 0.5);
  EXPECT_NEAR(low.b0(), 0.25, 1e-15);
  EXPECT_NEAR(low.b1(), 0.5, 1e-15);
  EXPECT_NEAR(low.b2(), 0.25, 1e-15);
  EXPECT_NEAR(low.a1(), 0.0, 1e-15);
  EXPECT_NEAR(low.a2(), 0.0, 1e-15);

  const Biquad high = Biquad::highPass(24000, 6000, 0.5);
  EXPECT_NEAR(high.b0(), 0.25, 1e-15);
  EXPECT_NEAR(high.b1(), -0.5, 1e-15);
  EXPECT_NEAR(high.b2(), 0.25, 1e-15);
  EXPECT_NEAR(high.a1(), 0.0, 1e-15);
  EXPECT_NEAR(high.a2(), 0.0, 1e-15);
}

TEST(BiquadDesign, LowPassKeepsDirectCurrentAndHighPassRemovesIt) {
  Biquad low = Biquad::lowPass(24000, 2700, 0.7);
  Biquad high = Biquad::highPass(24000, 300, 0.7);
  double lowOut = 0.0;
  double highOut = 0.0;
  for (int i = 0; i < 24000; ++i) {
    lowOut = low.process(1.0);
    highOut = high.process(1.0);
  }
  EXPECT_NEAR(lowOut, 1.0, 1e-9);
  EXPECT_NEAR(highOut, 0.0, 1e-9);
}

// Direct form I: feed-forward on the last two inputs, feedback on the last two outputs.
TEST(BiquadProcess, ImpulseResponseFollowsTheDifferenceEquation) {
  Biquad section(1.0, 0.5, 0.25, -0.5, 0.25);
  const std::vector<double> input{1.0, 0.0, 0.0, 0.0, 2.0};
  // y0 = 1; y1 = 0.5 + 0.5; y2 = 0.25 + 0.5 - 0.25; y3 = 0.25 - 0.25; y4 = 2 + 0 - 0.125.
  const std::vector<double> expected{1.0, 1.0, 0.5, 0.0, 1.875};
  for (std::size_t i = 0; i < input.size(); ++i) {
    EXPECT_DOUBLE_EQ(section.process(input[i]), expected[i]) << "sample " << i;
  }
}

double sineGain(SsbNoiseShaper& shaper, double frequency) {
  double sum = 0.0;
  for (int i = 0; i < 48000; ++i) {
    const double y = shaper.filter(std::sin(2.0 * std::numbers::pi * frequency * i / 24000.0));
    if (i >= 24000) sum += y * y;
  }
  return std::sqrt(sum / 24000.0) * std::sqrt(2.0);
}

TEST(SsbNoiseShaper, PassesTheVoiceBandAndCutsOutsideIt) {
  SsbNoiseShaper shaper;
  EXPECT_NEAR(sineGain(shaper, 1000), 1.0, 0.05);
  EXPECT_LT(sineGain(shaper, 100), 0.2);
  EXPECT_LT(sineGain(shaper, 6000), 0.08);
}

TEST(SsbNoiseShaper, GainBringsShapedUniformNoiseToOneOverRootFifteen) {
  SsbNoiseShaper shaper;
  RandomStream random(777);
  double sum = 0.0;
  constexpr int kSamples = 96000;
  for (int i = 0; i < kSamples; ++i) {
    const double y = shaper.filter(audioNoise(random)) * shaper.gain();
    sum += y * y;
  }
  EXPECT_NEAR(std::sqrt(sum / kSamples), 1.0 / std::sqrt(15.0), 0.01);
}

TEST(SsbNoiseShaper, CalibrationIsFixedAndLeavesItsFilterStateBehind) {
  SsbNoiseShaper a;
  SsbNoiseShaper b;
  EXPECT_EQ(a.gain(), b.gain());

  // Sections with zero state answer a first input of 1 with the product of their b0.
  const double freshResponse = Biquad::highPass(24000, 300, 0.70710678).b0() *
                               Biquad::lowPass(24000, 2700, 0.5411961).b0() *
                               Biquad::lowPass(24000, 2700, 1.30656296).b0();
  const double first = a.filter(1.0);
  EXPECT_GT(std::abs(first - freshResponse), 1e-6);
  EXPECT_EQ(first, b.filter(1.0));
}

}  // namespace
}  // namespace voxpile
