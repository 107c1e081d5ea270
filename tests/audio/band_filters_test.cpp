// The receiver's passband, the transmitter's band limit, the soft limiter and the frequency
// shifter, measured on sine tones.
#include "audio/band_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "audio/frequency_shifter.h"
#include "audio/pcm_test_helpers.h"

namespace voxpile {
namespace {

// The tests here rely on the default amplitude of 0.5: they divide a measured amplitude by 0.5 to
// get a gain.
std::vector<float> sine(double hz, int rate, int samples, double amplitude = 0.5) {
  return testing::sineTone<float>(hz, rate, samples, amplitude);
}

double amplitudeAt(const std::vector<float>& v, double hz, int rate) {
  return testing::toneAmplitude(v, hz, rate);
}

// A new filter for each call keeps one tone's state out of the next. One second is filtered and
// toneAmplitude reads the middle half, so the settling at the start does not count. An unchanged
// tone gives 0 dB, half the amplitude about -6 dB.
double gainDb(double hz, int rate) {
  ReceiverFilter filter(rate);
  std::vector<float> v = sine(hz, rate, rate);
  filter.process(v);
  return 20.0 * std::log10(amplitudeAt(v, hz, rate) / 0.5);
}

TEST(ReceiverFilter, IsFlatWithinOneDecibelInsideAndSteepOutsideAtBothRates) {
  for (const int rate : {24000, 48000}) {
    for (const double hz : {300.0, 350.0, 500.0, 1000.0, 1700.0, 2400.0, 2700.0}) {
      EXPECT_GT(gainDb(hz, rate), -1.0) << hz << " Hz at " << rate;
      EXPECT_LT(gainDb(hz, rate), 0.05) << hz << " Hz at " << rate;
    }
    // At least 24 dB an octave beyond the edges.
    EXPECT_LT(gainDb(150.0, rate), -24.0) << rate;
    // 5400 Hz is one octave above 2700, as 150 Hz is one below 300.
    EXPECT_LT(gainDb(5400.0, rate), -24.0) << rate;
    // 100 Hz lies about 1.6 octaves below 300 Hz, where 24 dB an octave would give just 38 dB, so
    // this asks for more.
    EXPECT_LT(gainDb(100.0, rate), -60.0) << rate;
  }
}

TEST(TransmitterBand, KeepsTheVoiceAndCutsRumbleAndHiss) {
  const auto through = [](double hz) {
    std::vector<float> v = sine(hz, 24000, 24000);
    limitTransmitterBand(v);
    return amplitudeAt(v, hz, 24000) / 0.5;
  };
  // Within 1 dB inside, the ripple of its filter included.
  for (const double hz : {300.0, 1000.0, 2800.0}) EXPECT_GT(through(hz), 0.89) << hz;
  EXPECT_LT(through(60.0), 0.01);
  EXPECT_LT(through(8000.0), 0.01);
}

TEST(SoftLimiter, LeavesQuietSamplesAloneAndNeverReachesFullScale) {
  EXPECT_EQ(SoftLimiter::apply(0.3f), 0.3f);
  EXPECT_EQ(SoftLimiter::apply(-SoftLimiter::kKnee), -SoftLimiter::kKnee);
  float previous = 0.0f;
  for (float x = 0.0f; x < 20.0f; x += 0.01f) {
    const float y = SoftLimiter::apply(x);
    // Equality is allowed because neighbouring results near full scale may round to the same
    // float.
    EXPECT_GE(y, previous);  // rising: no fold-back
    EXPECT_LT(y, 1.0f);
    EXPECT_FLOAT_EQ(SoftLimiter::apply(-x), -y);
    previous = y;
  }
  // Smooth at the knee: the slope just above it is still about one.
  EXPECT_NEAR((SoftLimiter::apply(0.601f) - SoftLimiter::apply(0.6f)) / 0.001f, 1.0f, 0.01f);
}

TEST(FrequencyShifter, MovesEveryToneByTheSameHertzWithoutAMirror) {
  for (const double shift : {-150.0, 90.0, 150.0}) {
    for (const double hz : {500.0, 1200.0, 2500.0}) {
      std::vector<float> v = sine(hz, 24000, 24000);
      shiftFrequency(v, shift);
      EXPECT_NEAR(amplitudeAt(v, hz + shift, 24000), 0.5, 0.01) << hz << " by " << shift;
      // With 500 Hz moved by 150, the tone belongs at 650; 350 would be the mirror and 500 the
      // unshifted rest, each held 40 dB down. The measured half second holds whole cycles of these
      // differences, so the strong tone does not leak into the weak readings.
      EXPECT_LT(amplitudeAt(v, hz - shift, 24000), 0.005) << hz << " by " << shift;
      EXPECT_LT(amplitudeAt(v, hz, 24000), 0.005) << hz << " by " << shift;
    }
  }
  std::vector<float> v = sine(700.0, 24000, 100);
  const std::vector<float> before = v;
  // A shift of zero must leave the samples bit for bit as they were.
  shiftFrequency(v, 0.0);
  EXPECT_EQ(v, before);
}

}  // namespace
}  // namespace voxpile
