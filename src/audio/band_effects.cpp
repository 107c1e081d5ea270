/*
 * Renders recorded 16-bit clips as stations on a radio band. stationSound draws a station's traits
 * from a fresh random stream, shape applies them to one clip as floats, and receive aligns the
 * shaped clips by reply delay, sums them, lets addQrm mix in an earlier transmission, limits the
 * sum and converts it back to PCM. The traits depend only on seed, callsign and settings, but the
 * fading phases, the QRM stream and the recent clips change from call to call, so a replay needs
 * the same receive calls in the same order.
 */
#include "audio/band_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/audio_random.h"
#include "audio/band_filters.h"
#include "audio/frequency_shifter.h"
#include "audio/noise_bed.h"
#include "audio/pcm_samples.h"
#include "audio/vector_state.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

constexpr int kSampleRate = 24000;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kTempoThreshold = 1.001;
// Every received clip starts and ends with a fade this long, so no edge clicks.
constexpr int kEdgeFadeSamples = kSampleRate * 5 / 1000;
// The active speech level of the recorded clips and the RMS of the generated bed.
constexpr double kClipSpeechRms = 0.1;
// noiseBedVolume divides by this, so it has to match the RMS of the generated bed.
constexpr double kBedRms = 0.12;
// The range of voices derived from one recorded voice: wide enough that two callers of one
// accent are told apart, narrow enough that each still sounds natural.
constexpr double kMinPitch = 0.84;
constexpr double kMaxPitch = 1.2;
constexpr double kMinFormant = 0.9;
constexpr double kMaxFormant = 1.12;
constexpr double kMinQsbPace = 0.6;
constexpr double kMaxQsbPace = 1.4;
constexpr int kMixerEdgeFadeMs = 6;
constexpr qint64 kQrmSeedMix = 0x51524D;  // "QRM"
constexpr int kRecentTransmissions = 6;
// Off frequency, the other station sits this far away (either side); else within a few hertz.
constexpr double kQrmNearHz = 60.0;
constexpr double kQrmMinOffHz = 400.0;
constexpr double kQrmMaxOffHz = 1000.0;

// A random stream of its own for each station: FNV-1a over the callsign's UTF-16 codes, mixed
// with the audio seed.
RandomStream stationRandom(qint64 audioSeed, const QString& callsign) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const QChar c : callsign) {
    hash ^= c.unicode();
    hash *= 1099511628211ull;
  }
  // The odd multiplier spreads a small seed into the high bits, and unsigned arithmetic wraps on
  // overflow; a seed of 0 leaves the callsign's hash unchanged.
  hash ^= static_cast<std::uint64_t>(audioSeed) * 0x9E3779B97F4A7C15ull;
  return RandomStream(static_cast<qint64>(hash & 0x7FFFFFFFFFFFFFFFull));
}

double between(RandomStream& random, double low, double high) {
  return low + (high - low) * audioUniform(random);
}

std::vector<float> toFloats(const QByteArray& pcm) {
  const qsizetype n = pcmSampleCount(pcm);
  std::vector<float> out(static_cast<std::size_t>(n));
  const char* bytes = pcm.constData();
  for (qsizetype i = 0; i < n; ++i) {
    out[static_cast<std::size_t>(i)] = static_cast<float>(pcmSampleAt(bytes, i)) / 32768.0f;
  }
  return out;
}

QByteArray toPcm(const std::vector<float>& samples) {
  QByteArray out(static_cast<qsizetype>(samples.size()) * 2, Qt::Uninitialized);
  char* bytes = out.data();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Clamped before the cast: a sample of 1.0 scales to 32768, one more than a qint16 holds.
    const double value = std::clamp(static_cast<double>(samples[i]) * 32768.0, -32768.0, 32767.0);
    setPcmSample(bytes, static_cast<qsizetype>(i), static_cast<qint16>(roundHalfAwayFromZero(value)));
  }
  return out;
}

// Raised-cosine fades over the first and last samples.
void fadeEdges(std::vector<float>& samples) {
  const auto n = static_cast<int>(samples.size());
  // Half the clip at most, so the two fades never overlap; with fewer than two samples the length
  // is 0 and the loop, with its division, is skipped.
  const int length = std::min(kEdgeFadeSamples, n / 2);
  for (int i = 0; i < length; ++i) {
    const auto w = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * (i + 0.5) / length));
    samples[static_cast<std::size_t>(i)] *= w;
    samples[static_cast<std::size_t>(n - 1 - i)] *= w;
  }
}

}  // namespace

BandEffects::BandEffects(qint64 audioSeed, TrainingDifficulty difficulty,
                         BandConditions conditions, double volume)
    : audioSeed_(audioSeed),
      difficulty_(difficulty),
      conditions_(conditions),
      volume_(volume),
      qrmRandom_(audioSeed ^ kQrmSeedMix) {}

StationSound BandEffects::stationSound(const QString& callsign) const {
  RandomStream random = stationRandom(audioSeed_, callsign);
  // Every value is drawn whatever the conditions, so switching one leaves the others alone.
  StationSound sound;
  // Drawn on a logarithmic scale, so equal ratios weigh the same: a draw of 0.5 gives sqrt(0.84 *
  // 1.2), about 1.004, not the arithmetic middle 1.02.
  sound.voice.pitchScale = std::exp(between(random, std::log(kMinPitch), std::log(kMaxPitch)));
  sound.voice.formantScale =
      std::exp(between(random, std::log(kMinFormant), std::log(kMaxFormant)));
  const double tempo = difficulty_.tempo();
  // A tempo of 1.25 shortens the speech to 0.8 of its length; at or below the threshold the scale
  // is exactly 1, so a slow tempo never stretches it.
  sound.voice.timeScale = tempo > kTempoThreshold ? 1.0 / tempo : 1.0;
  const double level = between(random, kWeakestDb, kStrongestDb);
  sound.levelDb = conditions_.signalSpread ? level : 0.0;
  sound.mistuneHz = between(random, -kMaxMistuneHz, kMaxMistuneHz);
  sound.replyDelayMs = kMinReplyDelayMs + random.nextInt(kMaxReplyDelayMs - kMinReplyDelayMs + 1);
  const double pace = between(random, kMinQsbPace, kMaxQsbPace);
  sound.qsbRateHz = conditions_.qsb ? difficulty_.qsbRate() * pace : 0.0;
  sound.qsbPhase = between(random, 0.0, kTwoPi);
  return sound;
}

// Gain and fading come after the voice transform because they run over the samples it returns,
// whose number may differ from the clip's.
std::vector<float> BandEffects::shape(const QByteArray& clip, const QString& callsign,
                                      const StationSound& sound) {
  std::vector<float> samples = transformVoice(toFloats(clip), sound.voice, kSampleRate);
  shiftFrequency(samples, sound.mistuneHz, kSampleRate);

  clearUpperVectorState();
  // Decibels to amplitude: -12 dB is about 0.25, which with kHeadroom and a volume of 1 leaves a
  // gain of about 0.063.
  const double gain = std::pow(10.0, sound.levelDb / 20.0) * kHeadroom * volume_;
  const double depth = conditions_.qsb ? difficulty_.qsbDepth() : 0.0;
  const double omega = kTwoPi * sound.qsbRateHz / kSampleRate;
  auto found = qsbPhases_.find(callsign);
  // sound.qsbPhase counts only for the first clip under this key; later ones go on from the stored
  // phase.
  if (found == qsbPhases_.end()) found = qsbPhases_.insert(callsign, sound.qsbPhase);
  // A reference into the hash: nothing may be inserted into qsbPhases_ until the new phase is
  // written below.
  double& phase = found.value();
  // The fading sine turns by rotation and is taken afresh every 1024 samples.
  const double stepSin = std::sin(omega);
  const double stepCos = std::cos(omega);
  double sine = 0.0;
  double cosine = 1.0;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    // Also true at k = 0, which sets the real starting values; the later renewals stop rounding
    // errors from building up.
    if ((k & 1023) == 0) {
      sine = std::sin(static_cast<double>(k) * omega + phase);
      cosine = std::cos(static_cast<double>(k) * omega + phase);
    } else {
      // Held in a temporary because the cosine's update still needs the old sine.
      const double next = sine * stepCos + cosine * stepSin;
      cosine = cosine * stepCos - sine * stepSin;
      sine = next;
    }
    // Swings between 1 and 1 - depth: at a depth of 0.6, a sine of -1 gives 1.0 and a sine of 1
    // gives 0.4.
    const double fade = 1.0 - (0.5 * sine + 0.5) * depth;
    samples[k] = static_cast<float>(samples[k] * fade * gain);
  }
  // Moves on by this clip's length only, so the pauses between transmissions do not count, and
  // wraps to keep the angle small.
  phase = std::fmod(phase + static_cast<double>(samples.size()) * omega, kTwoPi);
  fadeEdges(samples);
  return samples;
}

ReceivedClip BandEffects::receive(const QByteArray& clip, const QString& callsign) {
  return receive(QList<CallerClip>{CallerClip{clip, callsign}});
}

void BandEffects::addQrm(std::vector<float>& mix, const CallerClip& heard) {
  if (conditions_.qrm && !mix.empty()) {
    // Drawn every time, so whether it comes does not shift the draws after it.
    const double chance = audioUniform(qrmRandom_);
    const int pick = qrmRandom_.nextInt(kRecentTransmissions);
    const double level = between(qrmRandom_, kQrmWeakestDb, kQrmLoudestDb);
    const bool offFrequency = audioUniform(qrmRandom_) < 0.5;
    // Both branches take exactly one draw, which keeps the later draws in step. The near range is
    // already signed, so side matters only off frequency.
    const double away = offFrequency ? between(qrmRandom_, kQrmMinOffHz, kQrmMaxOffHz)
                                     : between(qrmRandom_, -kQrmNearHz, kQrmNearHz);
    const double side = audioUniform(qrmRandom_) < 0.5 ? -1.0 : 1.0;
    const double start = audioUniform(qrmRandom_);
    QList<const CallerClip*> others;
    for (const CallerClip& earlier : recent_) {
      if (earlier.callsign != heard.callsign) others.append(&earlier);
    }
    if (chance < kQrmChance && !others.isEmpty()) {
      // The modulo fits the pick to the stations available: with four others, a pick of 5 selects
      // index 1. The pointers reach into recent_, so it must not change before the clip is shaped.
      const CallerClip& other = *others[pick % others.size()];
      // Keeps the station's own voice and fading pace; only strength and mistuning are replaced.
      StationSound sound = stationSound(other.callsign);
      sound.levelDb = level;
      sound.mistuneHz = offFrequency ? side * away : away;
      // Its fading runs apart from its own calls to the operator.
      const std::vector<float> bleed = shape(other.clip, QStringLiteral("~") + other.callsign, sound);
      // Starts within the first half of the mix: for 48000 samples, a start of 0.5 gives offset
      // 12000. The mix never grows, so a longer bleed is cut at its end.
      const auto offset = static_cast<std::size_t>(start * 0.5 * static_cast<double>(mix.size()));
      const std::size_t count = std::min(bleed.size(), mix.size() - offset);
      for (std::size_t k = 0; k < count; ++k) mix[offset + k] += bleed[k];
      // Cut short at the end of the transmission: fade it out there.
      const std::size_t fade = std::min<std::size_t>(count, kEdgeFadeSamples);
      if (count < bleed.size()) {
        // The bleed is already in the mix at full strength, so the part to be lost, 1 - w, is
        // subtracted, leaving the caller's own speech untouched. The last sample has w = 0 and
        // loses all of the bleed.
        for (std::size_t k = 0; k < fade; ++k) {
          const double w = 1.0 - static_cast<double>(k + 1) / static_cast<double>(fade);
          mix[offset + count - fade + k] -= static_cast<float>(bleed[count - fade + k] * (1.0 - w));
        }
      }
    }
  }
  // Stored after the choice and even with QRM off. The clip is kept unshaped, since shape applies
  // the voice anew when it bleeds through.
  recent_.append(heard);
  if (recent_.size() > kRecentTransmissions) recent_.removeFirst();
}

ReceivedClip BandEffects::receive(const QList<CallerClip>& callers) {
  struct Shaped {
    std::vector<float> samples;
    int delayMs;
  };
  std::vector<Shaped> shaped;
  int firstDelay = kMaxReplyDelayMs;
  for (const CallerClip& caller : callers) {
    // An empty clip adds no sound and must not set the earliest delay either.
    if (caller.clip.isEmpty()) continue;
    const StationSound sound = stationSound(caller.callsign);
    shaped.push_back({shape(caller.clip, caller.callsign, sound), sound.replyDelayMs});
    firstDelay = std::min(firstDelay, sound.replyDelayMs);
  }
  // With nothing to hear, the result is empty with a delay of 0, and the QRM stream and recent_
  // stay as they were.
  if (shaped.empty()) return {};
  std::size_t length = 0;
  for (const Shaped& s : shaped) {
    // Offsets count from the quickest caller: delays of 200 and 350 ms put the second 150 ms, or
    // 3600 samples, into the mix.
    const auto offset = static_cast<std::size_t>((s.delayMs - firstDelay) * kSampleRate / 1000);
    length = std::max(length, offset + s.samples.size());
  }
  std::vector<float> mix(length, 0.0f);
  for (const Shaped& s : shaped) {
    // Must be the same formula as in the length pass above, or the sum would write past the end of
    // the mix.
    const auto offset = static_cast<std::size_t>((s.delayMs - firstDelay) * kSampleRate / 1000);
    for (std::size_t k = 0; k < s.samples.size(); ++k) mix[offset + k] += s.samples[k];
  }
  // Added before the limiter, so the bleed is covered by it too.
  addQrm(mix, callers.first());
  // Many strong callers at once may still reach full scale: round them off rather than clip.
  SoftLimiter::apply(mix);
  return {toPcm(mix), firstDelay};
}

// Neither kHeadroom nor the volume is applied here. The fade follows the filter so that it shapes
// the edges of the filtered signal.
QByteArray BandEffects::transmit(const QByteArray& clip) const {
  if (clip.isEmpty()) return clip;
  std::vector<float> samples = toFloats(clip);
  limitTransmitterBand(samples, kSampleRate);
  fadeEdges(samples);
  return toPcm(samples);
}

QByteArray BandEffects::noiseBedPcm() const {
  return generateNoiseBedPcm(audioSeed_, conditions_.qrn ? difficulty_.crashRate() : 0.0,
                             NoiseBedPeaks::SoftLimit);
}

double BandEffects::noiseBedVolume() const {
  const double stationRms = kClipSpeechRms * kHeadroom * volume_;
  // The wanted noise RMS divided by the bed's own gives the playback gain: at 10 dB and a volume
  // of 1, 0.025 * 0.316 / 0.12 is about 0.066.
  return stationRms * std::pow(10.0, -difficulty_.bandSignalToNoiseDb() / 20.0) / kBedRms;
}

MixerShaping BandEffects::mixerShaping() const {
  // The receiver gain, 1 / 0.25 = 4, exactly undoes the headroom applied in shape, so both must
  // come from kHeadroom.
  return MixerShaping{.receiverFilter = conditions_.receiverFilter,
                      .edgeFadeMs = kMixerEdgeFadeMs,
                      .receiverGain = 1.0 / kHeadroom};
}

}  // namespace voxpile
