// WAV files around the PCM clips of the audio code (16-bit signed little-endian mono, 24 kHz).
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <stdexcept>

namespace voxpile {

inline constexpr int kPcmSampleRate = 24000;

// A WAV file the reader cannot take a clip from; what() is the message shown in logs.
class WavFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of the first "data" chunk of a RIFF/WAVE file. The "fmt " chunk is not read: the data
// is taken to be a PCM clip already. A clip is made of whole 16-bit samples, so the last byte of a
// data chunk of odd size is dropped (and `droppedOddByte`, when given, is set): clips joined one
// after another then stay aligned. Throws WavFormatError.
QByteArray wavToPcmSync(const QByteArray& wav, bool* droppedOddByte = nullptr);
// wavToPcmSync on the worker pool; the result (or the error) comes back on the event loop. A
// dropped odd byte is logged as a warning that names `file`.
QCoro::Task<QByteArray> wavToPcm(QByteArray wav, QString file = {});

// A complete WAV file: the 44-byte header of a 24 kHz mono 16-bit PCM file, then the clip as is.
QByteArray pcm16ToWav(const QByteArray& pcm);

}  // namespace voxpile
