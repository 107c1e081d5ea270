#include "audio/pileup_mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "audio/pcm_samples.h"
#include "audio/vector_state.h"

namespace voxpile {
namespace {

constexpr double kOtherCallerGain = 0.5;

// The soft clip as defined: c = v / 32768, tanh(c) as (e^2c - 1) / (e^2c + 1), saturating beyond
// |c| = 20.
double softClip(double v) {
  const double c = v / 32768.0;
  if (c > 20.0) return 1.0;
  if (c < -20.0) return -1.0;
  const double e = std::exp(2.0 * c);
  return (e - 1.0) / (e + 1.0);
}

qint16 toSample(double clipped) {
  // The soft clip keeps every value within [-32767, 32767] already.
  const qint64 value = roundHalfAwayFromZero(clipped * 32767.0);
  return static_cast<qint16>(std::clamp<qint64>(value, -32768, 32767));
}

// The mix holds whole and half sample values only, so 2c = k / 32768 for a whole number k, and
// e^2c = e^(hi / 128) * e^(lo / 32768) with k = 256 hi + lo: two table entries instead of a call
// to exp. The product is within a few units in the last place of exp itself, far too little to
// move the rounded sample unless it lies right at a rounding boundary; there the exact formula
// decides, so every sample comes out exactly as from softClip.
class SoftClipTable {
 public:
  // Covers |k| < 2^18, that is |c| < 4: every mix of a few callers.
  static constexpr int kHighEntries = 2048;

  SoftClipTable() {
    for (int hi = 0; hi < kHighEntries; ++hi) high_[hi] = std::exp((hi - kHighEntries / 2) / 128.0);
    for (int lo = 0; lo < 256; ++lo) low_[lo] = std::exp(lo / 32768.0);
  }

  qint16 sample(double v) const {
    const double k = 2.0 * v;
    if (std::abs(k) < 262144.0) {
      const int whole = static_cast<int>(k);
      const double e = high_[(whole >> 8) + kHighEntries / 2] * low_[whole & 255];
      const double y = (e - 1.0) / (e + 1.0) * 32767.0;
      const double fraction = std::abs(y - std::trunc(y));
      if (std::abs(fraction - 0.5) > 1e-9) return toSample((e - 1.0) / (e + 1.0));
    }
    return toSample(softClip(v));
  }

 private:
  std::array<double, kHighEntries> high_{};
  std::array<double, 256> low_{};
};

const SoftClipTable& softClipTable() {
  static const SoftClipTable table;
  return table;
}

void accumulate(std::vector<double>& mix, const QByteArray& clip, qsizetype offset, double gain) {
  const qsizetype n = pcmSampleCount(clip);
  const char* const source = clip.constData();
  double* const target = mix.data() + offset;
  for (qsizetype k = 0; k < n; ++k) target[k] += pcmSampleAt(source, k) * gain;
}

}  // namespace

QByteArray mixPileup(const QByteArray& first, const QList<QByteArray>& others, int stagger) {
  if (others.isEmpty()) return first;
  // A negative delay would start callers before the mix; they simply start together then.
  stagger = std::max(stagger, 0);

  qsizetype length = pcmSampleCount(first);
  for (qsizetype j = 0; j < others.size(); ++j) {
    length = std::max(length, pcmSampleCount(others[j]) + qsizetype{stagger} * (j + 1));
  }

  std::vector<double> mix(static_cast<std::size_t>(length), 0.0);
  clearUpperVectorState();
  accumulate(mix, first, 0, 1.0);
  for (qsizetype j = 0; j < others.size(); ++j) {
    accumulate(mix, others[j], qsizetype{stagger} * (j + 1), kOtherCallerGain);
  }

  QByteArray out(length * 2, Qt::Uninitialized);
  char* const bytes = out.data();
  const SoftClipTable& table = softClipTable();
  for (qsizetype i = 0; i < length; ++i) {
    setPcmSample(bytes, i, table.sample(mix[static_cast<std::size_t>(i)]));
  }
  return out;
}

}  // namespace voxpile
