/*
 * Finds the noise filter's gain by measurement: the constructor runs seeded noise through the same
 * filter() that callers use, then divides a target RMS by the result.
 */
#include "audio/ssb_noise_shaper.h"

#include <cmath>

#include "audio/audio_random.h"
#include "audio/vector_state.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

constexpr double kHighPassW0 = 0.07853981633974483;  // 300 Hz at 24 kHz
constexpr double kLowPassW0 = 0.7068583470577036;    // 2700 Hz at 24 kHz
// Already 2Q (Q about 0.7071); the low-pass values below are plain Q, doubled in the constructor.
constexpr double kHighPassTwoQ = 1.41421356;
constexpr double kLowPass1Q = 0.5411961;
constexpr double kLowPass2Q = 1.30656296;

constexpr qint64 kCalibrationSeed = 23899;
constexpr int kWarmUpSamples = 2048;
constexpr int kMeasuredSamples = 24000;
// Equals uniform noise's RMS, 1/sqrt(3), times sqrt(2400 / 12000), the passband's share of the
// spectrum.
constexpr double kTargetRms = 0.25819888974716115;  // 1 / sqrt(15)

}  // namespace

SsbNoiseShaper::SsbNoiseShaper()
    : highPass_(Biquad::highPassFromAngle(kHighPassW0, kHighPassTwoQ)),
      lowPass1_(Biquad::lowPassFromAngle(kLowPassW0, 2.0 * kLowPass1Q)),
      lowPass2_(Biquad::lowPassFromAngle(kLowPassW0, 2.0 * kLowPass2Q)) {
  clearUpperVectorState();
  RandomStream random(kCalibrationSeed);
  // Lets the filters' start-up transient fade before measuring.
  for (int i = 0; i < kWarmUpSamples; ++i) filter(audioNoise(random));
  double sum = 0.0;
  for (int i = 0; i < kMeasuredSamples; ++i) {
    const double y = filter(audioNoise(random));
    sum += y * y;
  }
  const double rms = std::sqrt(sum / kMeasuredSamples);
  gain_ = rms == 0.0 ? 1.0 : kTargetRms / rms;
}

}  // namespace voxpile
