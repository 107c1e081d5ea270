/*
 * Processes 16-bit PCM clips sample by sample: resampling for tempo, then fading, added noise and
 * volume. apply() resamples first and then rewrites that copy in place, so the clip passed in
 * stays untouched. The fading phase, the noise filter and the random stream carry over from one
 * call to the next, so the order of calls affects the result.
 */
#include "audio/audio_training_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/audio_random.h"
#include "audio/pcm_samples.h"
#include "audio/vector_state.h"

namespace voxpile {
namespace {

constexpr double kSampleRate = 24000.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kTempoThreshold = 1.001;

// Clamping comes before the cast, so a loud sum such as 40000 becomes 32767 instead of wrapping
// round to a negative sample.
qint16 toSample(double value) {
  return static_cast<qint16>(roundHalfAwayFromZero(std::clamp(value, -32768.0, 32767.0)));
}

}  // namespace

QByteArray resampleByTempo(const QByteArray& clip, double factor) {
  if (factor <= kTempoThreshold) return QByteArray(clip.constData(), clip.size());
  const qsizetype n = pcmSampleCount(clip);
  if (n == 0) return {};
  const auto outCount =
      std::max<qsizetype>(1, static_cast<qsizetype>(std::floor(static_cast<double>(n) / factor)));
  QByteArray out(outCount * 2, Qt::Uninitialized);
  clearUpperVectorState();
  const char* const source = clip.constData();
  char* const target = out.data();
  for (qsizetype i = 0; i < outCount; ++i) {
    const double x = static_cast<double>(i) * factor;
    const qsizetype b = std::min(static_cast<qsizetype>(std::floor(x)), n - 1);
    // The right neighbour stops at the last sample, so the end is never read past. With 3 samples
    // and a factor of 1.5, output 1 lies at 1.5, halfway between samples 1 and 2.
    const qsizetype c = std::min(b + 1, n - 1);
    const double sb = pcmSampleAt(source, b);
    const double sc = pcmSampleAt(source, c);
    setPcmSample(target, i, toSample(sb + (sc - sb) * (x - static_cast<double>(b))));
  }
  return out;
}

AudioTrainingEffects::Parameters AudioTrainingEffects::Parameters::fromProfile(
    const AudioTrainingProfile& profile) {
  return Parameters{profile.tempo(), profile.qsbDepth(), profile.qsbRate(), profile.signalNoise(),
                    profile.volume()};
}

AudioTrainingEffects::AudioTrainingEffects(const AudioTrainingProfile& profile)
    : AudioTrainingEffects(Parameters::fromProfile(profile), profile.audioSeed()) {}

AudioTrainingEffects::AudioTrainingEffects(const Parameters& parameters, qint64 audioSeed)
    : parameters_(parameters), random_(audioSeed) {
  // Without signal noise there is no shaper, and apply() then makes no random draws.
  if (parameters_.signalNoise != 0.0) shaper_.emplace();
}

QByteArray AudioTrainingEffects::apply(const QByteArray& clip) {
  if (clip.isEmpty()) return clip;

  QByteArray out = resampleByTempo(clip, parameters_.tempo);
  const qsizetype n = pcmSampleCount(out);
  const double omega = kTwoPi * parameters_.qsbRate;
  const double phi = qsbPhase_;
  const double depth = parameters_.qsbDepth;
  const double volume = parameters_.volume;
  RandomStream& audio = random_.audio();
  char* const samples = out.data();
  clearUpperVectorState();
  for (qsizetype k = 0; k < n; ++k) {
    // The gain swings between 1 - depth and 1: with a depth of 0.6 and a phase of 0 it starts at
    // 0.7.
    const double fade =
        1.0 - (0.5 * std::sin(static_cast<double>(k) / kSampleRate * omega + phi) + 0.5) * depth;
    double noise = 0.0;
    if (shaper_) {
      noise =
          shaper_->filter(audioNoise(audio)) * shaper_->gain() * 32767.0 * parameters_.signalNoise;
    }
    const double sample = pcmSampleAt(samples, k);
    setPcmSample(samples, k, toSample((sample * fade + noise) * volume));
  }

  if (parameters_.qsbRate > 0.0) {
    // The phase is wrapped into one turn and kept for the next clip: at a rate of 0.25 per second,
    // 48000 samples advance it by pi.
    qsbPhase_ = std::fmod(phi + static_cast<double>(n) / kSampleRate * omega, kTwoPi);
  }
  return out;
}

}  // namespace voxpile
