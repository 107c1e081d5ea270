#include "audio/pileup_mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/pcm_samples.h"

namespace voxpile {
namespace {

constexpr double kOtherCallerGain = 0.5;

double softClip(double v) {
  const double c = v / 32768.0;
  if (c > 20.0) return 1.0;
  if (c < -20.0) return -1.0;
  const double e = std::exp(2.0 * c);
  return (e - 1.0) / (e + 1.0);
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
  accumulate(mix, first, 0, 1.0);
  for (qsizetype j = 0; j < others.size(); ++j) {
    accumulate(mix, others[j], qsizetype{stagger} * (j + 1), kOtherCallerGain);
  }

  QByteArray out(length * 2, Qt::Uninitialized);
  char* const bytes = out.data();
  for (qsizetype i = 0; i < length; ++i) {
    // The soft clip keeps every value within [-32767, 32767] already.
    const qint64 value =
        roundHalfAwayFromZero(softClip(mix[static_cast<std::size_t>(i)]) * 32767.0);
    setPcmSample(bytes, i, static_cast<qint16>(std::clamp<qint64>(value, -32768, 32767)));
  }
  return out;
}

}  // namespace voxpile
