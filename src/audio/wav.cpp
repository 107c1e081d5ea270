#include "audio/wav.h"

#include <QtEndian>

#include "common/worker_pool.h"
#include "logging/app_logger.h"

namespace voxpile {
namespace {

constexpr qsizetype kHeaderSize = 44;
constexpr qsizetype kChunkHeaderSize = 8;

bool hasTag(const QByteArray& bytes, qsizetype offset, const char (&tag)[5]) {
  return QByteArrayView(bytes).sliced(offset, 4) == QByteArrayView(tag, 4);
}

quint32 readUint32(const QByteArray& bytes, qsizetype offset) {
  return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

void appendUint32(QByteArray& out, quint32 value) {
  char le[4];
  qToLittleEndian<quint32>(value, le);
  out.append(le, 4);
}

void appendUint16(QByteArray& out, quint16 value) {
  char le[2];
  qToLittleEndian<quint16>(value, le);
  out.append(le, 2);
}

}  // namespace

QByteArray wavToPcmSync(const QByteArray& wav, bool* droppedOddByte) {
  if (droppedOddByte) *droppedOddByte = false;
  if (wav.size() < kHeaderSize) throw WavFormatError("Invalid WAV: File too small");
  if (!hasTag(wav, 0, "RIFF")) throw WavFormatError("Invalid WAV: Missing RIFF header");
  if (!hasTag(wav, 8, "WAVE")) throw WavFormatError("Invalid WAV: Missing WAVE header");

  // Chunk sizes are 32-bit and untrusted: offsets are 64-bit so a huge size cannot wrap around.
  const qint64 length = wav.size();
  qint64 offset = 12;
  while (offset + kChunkHeaderSize <= length) {
    const qint64 end = offset + kChunkHeaderSize + readUint32(wav, offset + 4);
    if (hasTag(wav, offset, "data")) {
      if (end > length) throw WavFormatError("Invalid WAV: Corrupted data chunk");
      const qint64 size = end - offset - kChunkHeaderSize;
      if (size % 2 != 0 && droppedOddByte) *droppedOddByte = true;
      return wav.sliced(offset + kChunkHeaderSize, size - size % 2);
    }
    // RIFF pads odd-sized chunks with one byte; the walk does not skip it, so every chunk before
    // the data of a voice clip must have an even size.
    offset = end;
  }
  throw WavFormatError("PCM data not found in WAV");
}

QCoro::Task<QByteArray> wavToPcm(QByteArray wav, QString file) {
  struct Parsed {
    QByteArray pcm;
    bool droppedOddByte = false;
  };
  QCoro::Task<Parsed> parsing =
      runOnWorkerPool(*QThreadPool::globalInstance(), [wav = std::move(wav)] {
        Parsed parsed;
        parsed.pcm = wavToPcmSync(wav, &parsed.droppedOddByte);
        return parsed;
      });
  Parsed parsed = co_await std::move(parsing);
  // Logged here, back on the event loop the logger belongs to.
  if (parsed.droppedOddByte) {
    log().warn(u"audio clip data has an odd size, last byte dropped", u"audio",
               {{QStringLiteral("path"), file.isEmpty() ? QVariant() : QVariant(file)}});
  }
  co_return std::move(parsed.pcm);
}

QByteArray pcm16ToWav(const QByteArray& pcm) {
  constexpr quint16 kChannels = 1;
  constexpr quint16 kBitsPerSample = 16;
  constexpr quint16 kBlockAlign = kChannels * kBitsPerSample / 8;
  const auto dataSize = static_cast<quint32>(pcm.size());

  QByteArray wav;
  wav.reserve(kHeaderSize + pcm.size());
  wav.append("RIFF", 4);
  appendUint32(wav, dataSize + 36);
  wav.append("WAVE", 4);
  wav.append("fmt ", 4);
  appendUint32(wav, 16);  // size of the fmt chunk
  appendUint16(wav, 1);   // integer PCM
  appendUint16(wav, kChannels);
  appendUint32(wav, kPcmSampleRate);
  appendUint32(wav, kPcmSampleRate * kBlockAlign);  // byte rate
  appendUint16(wav, kBlockAlign);
  appendUint16(wav, kBitsPerSample);
  wav.append("data", 4);
  appendUint32(wav, dataSize);
  wav.append(pcm);
  return wav;
}

}  // namespace voxpile
