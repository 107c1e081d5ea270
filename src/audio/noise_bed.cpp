#include "audio/noise_bed.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "audio/audio_random.h"
#include "audio/band_filters.h"
#include "audio/pcm_samples.h"
#include "audio/ssb_noise_shaper.h"
#include "audio/vector_state.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

constexpr int kGeneratedSamples = kNoiseBedLoopSamples + kNoiseBedCrossfadeSamples;
constexpr double kTargetRms = 0.12;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Hiss plus static crashes: each crash lasts 4 to 20 ms, starts 3 to 8 times the hiss and decays
// exponentially to about e^-3 of that.
class CrashingHiss {
 public:
  CrashingHiss(qint64 seed, double crashRate)
      : random_(seed), crashChance_(crashRate / kNoiseBedSampleRate) {}

  double next() {
    double u = audioNoise(random_);
    if (remaining_ < 1) {
      const double g = audioUniform(random_);
      if (g < crashChance_) {
        remaining_ = static_cast<int>(
            std::round((audioUniform(random_) * 16.0 + 4.0) * kNoiseBedSampleRate / 1000.0));
        amplitude_ = audioUniform(random_) * 5.0 + 3.0;
        decay_ = std::exp(-3.0 / remaining_);
      }
    }
    if (remaining_ > 0) {
      u += audioNoise(random_) * amplitude_;
      amplitude_ *= decay_;
      --remaining_;
    }
    return u;
  }

 private:
  RandomStream random_;
  double crashChance_;
  int remaining_ = 0;
  double amplitude_ = 0.0;
  double decay_ = 0.0;
};

// The slow swell of the bed, 1 + 0.12 sin(3t + 0.6) + 0.06 sin(7t + 2.4) with t = i / 24000 * 2pi /
// 8: both terms complete whole cycles in the 8-second loop. The sines advance by rotation from
// sample to sample and are taken afresh every kExactEvery samples, which keeps them within about
// 1e-13 of the library's sine at a small part of its cost.
class Swell {
 public:
  double next(int i) {
    if (i % kExactEvery == 0) {
      const double t = angle(i);
      slow_ = {std::sin(3.0 * t + 0.6), std::cos(3.0 * t + 0.6)};
      fast_ = {std::sin(7.0 * t + 2.4), std::cos(7.0 * t + 2.4)};
    } else {
      slow_ = rotate(slow_, slowStep_);
      fast_ = rotate(fast_, fastStep_);
    }
    return 1.0 + 0.12 * slow_.sin + 0.06 * fast_.sin;
  }

 private:
  struct Phasor {
    double sin;
    double cos;
  };
  static constexpr int kExactEvery = 1024;

  static double angle(int i) { return static_cast<double>(i) / kNoiseBedSampleRate * kTwoPi / 8.0; }
  static Phasor step(double rate) { return {std::sin(rate * angle(1)), std::cos(rate * angle(1))}; }
  static Phasor rotate(Phasor p, Phasor by) {
    return {p.sin * by.cos + p.cos * by.sin, p.cos * by.cos - p.sin * by.sin};
  }

  Phasor slow_{};
  Phasor fast_{};
  const Phasor slowStep_ = step(3.0);
  const Phasor fastStep_ = step(7.0);
};

}  // namespace

QByteArray generateNoiseBedPcm(qint64 seed, double crashRate, NoiseBedPeaks peaks) {
  // The hiss draws from its own generator and the shaper calibrates on a fixed one, so each raw
  // sample can go through the filter as soon as it is made.
  CrashingHiss hiss(seed, crashRate);
  SsbNoiseShaper shaper;
  const double gain = shaper.gain();
  const auto shaped = std::make_unique_for_overwrite<double[]>(kGeneratedSamples);
  clearUpperVectorState();
  Swell swell;
  for (int i = 0; i < kGeneratedSamples; ++i) {
    const double filtered = shaper.filter(hiss.next()) * gain;
    shaped[i] = filtered * swell.next(i);
  }

  // Fold the generated tail over the head with equal power, so the last sample of the loop flows
  // into the first; from here on shaped[0 .. L) is the loop.
  for (int j = 0; j < kNoiseBedCrossfadeSamples; ++j) {
    const double w = j * (std::numbers::pi / 2.0) / kNoiseBedCrossfadeSamples;
    shaped[j] = shaped[j] * std::sin(w) + shaped[j + kNoiseBedLoopSamples] * std::cos(w);
  }

  double sum = 0.0;
  for (int j = 0; j < kNoiseBedLoopSamples; ++j) sum += shaped[j] * shaped[j];
  const double rms = std::sqrt(sum / kNoiseBedLoopSamples);
  const double scale = rms == 0.0 ? 0.0 : kTargetRms / rms;

  QByteArray pcm(kNoiseBedLoopSamples * 2, Qt::Uninitialized);
  char* const bytes = pcm.data();
  for (int j = 0; j < kNoiseBedLoopSamples; ++j) {
    const double value = shaped[j] * scale;
    const double limited = peaks == NoiseBedPeaks::Clamp
                               ? std::clamp(value, -1.0, 1.0)
                               : static_cast<double>(SoftLimiter::apply(static_cast<float>(value)));
    setPcmSample(bytes, j, static_cast<qint16>(roundHalfAwayFromZero(limited * 32767.0)));
  }
  return pcm;
}

}  // namespace voxpile
