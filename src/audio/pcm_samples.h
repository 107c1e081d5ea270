// Reading and writing samples of headerless PCM clips (16-bit signed little-endian mono).
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <QtGlobal>

namespace voxpile {

// Number of whole samples in a clip; a trailing odd byte is ignored.
inline qsizetype pcmSampleCount(const QByteArray& pcm) { return pcm.size() / 2; }

// Sample access on raw buffers; loops take the pointer once, since QByteArray::data() checks for
// sharing on every call.
inline qint16 pcmSampleAt(const char* pcm, qsizetype index) {
  return qFromLittleEndian<qint16>(pcm + 2 * index);
}

inline void setPcmSample(char* pcm, qsizetype index, qint16 value) {
  qToLittleEndian<qint16>(value, pcm + 2 * index);
}

// Rounds to the nearest whole number, halves away from zero, like std::round but without the
// library call; for the sample-sized values of the audio code (|value| well below 2^62).
inline qint64 roundHalfAwayFromZero(double value) {
  const auto whole = static_cast<qint64>(value);               // truncates toward zero
  const double fraction = value - static_cast<double>(whole);  // exact for such values
  // Without branches: noisy audio would mispredict them half of the time.
  return whole + static_cast<qint64>(fraction >= 0.5) - static_cast<qint64>(fraction <= -0.5);
}

}  // namespace voxpile
