// Building and reading PCM clips in audio tests.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cmath>
#include <cstdint>
#include <vector>

namespace voxpile::testing {

// Values are narrowed to 16 bits without clamping, so callers keep them within -32768 to 32767.
// Samples are stored low byte first whatever the host's byte order.
inline QByteArray pcmFrom(const std::vector<int>& samples) {
  QByteArray pcm(static_cast<qsizetype>(samples.size()) * 2, '\0');
  for (std::size_t i = 0; i < samples.size(); ++i) {
    qToLittleEndian<qint16>(static_cast<qint16>(samples[i]), pcm.data() + 2 * i);
  }
  return pcm;
}

inline QByteArray constantPcm(qsizetype count, int value) {
  return pcmFrom(std::vector<int>(static_cast<std::size_t>(count), value));
}

// The integer division drops an odd trailing byte: 5 bytes give 2 samples.
inline std::vector<int> samplesOf(const QByteArray& pcm) {
  std::vector<int> samples(static_cast<std::size_t>(pcm.size() / 2));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
  }
  return samples;
}

// Squares are summed in double because an int total would overflow after a few loud samples.
inline double rmsOf(const std::vector<int>& samples) {
  double sum = 0.0;
  for (const int s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace voxpile::testing
