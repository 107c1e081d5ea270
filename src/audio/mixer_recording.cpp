/*
 * Turns mixer snapshots and clips into base64 text and back. Snapshots pass through a binary
 * QDataStream, gain a version byte and are compressed with zlib; clips pass through libFLAC, whose
 * callbacks work on byte arrays in memory. The data names none of its fields, so a reader must
 * take them in exactly the order and width its writer used. Sample pointers are left out, and
 * whoever uses a decoded snapshot has to set them again from the sound handles.
 */
#include "audio/mixer_recording.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>

namespace voxpile {
namespace {

// Has to change whenever the layout of the states does, because unpack() refuses other versions
// and would otherwise let old text be read with the wrong layout.
constexpr quint8 kStatesVersion = 1;

// Single bits combined into one stored byte: a looping voice that is fading gives 1 + 8 = 9.
// Changing a value changes the meaning of text already written.
enum VoiceFlag : quint8 {
  kLooping = 1,
  kReceiver = 2,
  kReleasing = 4,
  kFading = 8,
};

// Undoes pack(). Bad base64, failed decompression and a foreign version all end in the same
// exception, with the given name of the data in its text.
QByteArray unpack(const QString& text, quint8 version, const char* what) {
  const QByteArray packed = QByteArray::fromBase64(text.toLatin1());
  const QByteArray raw = packed.isEmpty() ? QByteArray() : qUncompress(packed);
  // qUncompress returns an empty array on corrupt input, so the test for emptiness covers that and
  // also guards front().
  if (raw.isEmpty() || static_cast<quint8>(raw.front()) != version) {
    throw MixerRecordingError(std::string("unreadable ") + what);
  }
  return raw.mid(1);
}

QString pack(const QByteArray& raw, quint8 version) {
  QByteArray versioned;
  versioned.reserve(raw.size() + 1);
  // The version goes inside the compressed data, so it can be read only after decompression.
  versioned.append(static_cast<char>(version));
  versioned.append(raw);
  return QString::fromLatin1(qCompress(versioned, 9).toBase64());
}

void writeVoice(QDataStream& out, const MixerVoiceCopy& copy) {
  const MixerVoice& v = copy.voice;
  quint8 flags = 0;
  if (v.looping) flags |= kLooping;
  if (v.bus == MixerBus::Receiver) flags |= kReceiver;
  if (v.releasing) flags |= kReleasing;
  if (v.fading) flags |= kFading;
  // The casts fix the stored width whatever the size of int. A slot fits one byte, as there are at
  // most 32.
  out << quint8(copy.slot) << v.handle << v.sound << v.length << flags << v.index << v.phase
      << qint32(v.phaseRate) << v.volume;
  // A voice that does not fade is stored without these five fields; the fading bit written before
  // tells the reader whether they follow.
  if (v.fading) {
    out << v.fadeFrom << v.fadeTarget << v.fadeMs << v.fadeElapsed << qint32(v.fadeRate);
  }
}

// Reads one voice in the order of writeVoice(). Fields that are not stored, such as ended and
// revision, keep their defaults.
MixerVoiceCopy readVoice(QDataStream& in) {
  MixerVoiceCopy copy;
  MixerVoice& v = copy.voice;
  quint8 slot = 0;
  quint8 flags = 0;
  qint32 phaseRate = 0;
  in >> slot >> v.handle >> v.sound >> v.length >> flags >> v.index >> v.phase >> phaseRate >>
      v.volume;
  copy.slot = slot;
  v.phaseRate = phaseRate;
  v.looping = (flags & kLooping) != 0;
  v.bus = (flags & kReceiver) != 0 ? MixerBus::Receiver : MixerBus::Direct;
  v.releasing = (flags & kReleasing) != 0;
  v.fading = (flags & kFading) != 0;
  if (v.fading) {
    qint32 fadeRate = 0;
    in >> v.fadeFrom >> v.fadeTarget >> v.fadeMs >> v.fadeElapsed >> fadeRate;
    v.fadeRate = fadeRate;
  }
  // The mixing pass reads at the index before it compares it with the length, so the index must
  // lie inside the clip. A length of 100 allows 0 to 99; an empty clip allows only 0.
  if (slot >= kMixerMaxVoices || v.length < 0 || v.index < 0 || v.index >= std::max<qint64>(1, v.length)) {
    throw MixerRecordingError("a recorded voice is out of range");
  }
  return copy;
}

}  // namespace

QString encodeMixerStates(const std::vector<MixerSnapshot>& states) {
  QByteArray raw;
  QDataStream out(&raw, QIODevice::WriteOnly);
  // Byte order and precision are not part of the data, so decodeMixerStates() has to set the same
  // two.
  out.setByteOrder(QDataStream::LittleEndian);
  out.setFloatingPointPrecision(QDataStream::DoublePrecision);
  out << quint32(states.size());
  for (const MixerSnapshot& state : states) {
    out << state.frame << qint32(state.sampleRate) << quint8(state.shaping ? 1 : 0);
    if (state.shaping) {
      out << quint8(state.shaping->receiverFilter ? 1 : 0) << qint32(state.shaping->edgeFadeMs)
          << state.shaping->receiverGain;
    }
    // The filter has a flag of its own, because a state can have shaping that filters and still
    // carry no filter.
    out << quint8(state.receiverFilter ? 1 : 0);
    if (state.receiverFilter) {
      // Only the filter's running values are stored; the decoder builds the filter itself anew
      // from the sample rate.
      const BiquadCascade::State filter = state.receiverFilter->state();
      for (const auto& section : filter.sections) out << section[0] << section[1];
      for (const double pipe : filter.pipe) out << pipe;
    }
    // Just the voices in use are written, not the whole array of 32.
    out << quint8(state.count);
    for (int i = 0; i < state.count; ++i) writeVoice(out, state.voices[static_cast<std::size_t>(i)]);
  }
  return pack(raw, kStatesVersion);
}

std::vector<MixerSnapshot> decodeMixerStates(const QString& text) {
  const QByteArray raw = unpack(text, kStatesVersion, "mixer states");
  QDataStream in(raw);
  in.setByteOrder(QDataStream::LittleEndian);
  in.setFloatingPointPrecision(QDataStream::DoublePrecision);
  quint32 count = 0;
  in >> count;
  // Even the shortest state takes 15 bytes: 8 for the frame, 4 for the rate and 3 single bytes. A
  // count above the number of bytes is therefore impossible, and it is refused before memory is
  // set aside for it.
  if (count > static_cast<quint32>(raw.size())) throw MixerRecordingError("too many mixer states");
  std::vector<MixerSnapshot> states(count);
  for (MixerSnapshot& state : states) {
    qint32 rate = 0;
    quint8 shaped = 0;
    in >> state.frame >> rate >> shaped;
    // The pass divides by the rate, so 0 must not get through. Reading past the end of the data
    // yields 0 as well and is stopped here.
    if (rate <= 0 || rate > 384000) throw MixerRecordingError("a recorded rate is out of range");
    state.sampleRate = rate;
    if (shaped != 0) {
      MixerShaping shaping;
      quint8 filters = 0;
      qint32 edge = 0;
      in >> filters >> edge >> shaping.receiverGain;
      shaping.receiverFilter = filters != 0;
      shaping.edgeFadeMs = edge;
      state.shaping = shaping;
    }
    quint8 hasFilter = 0;
    in >> hasFilter;
    if (hasFilter != 0) {
      BiquadCascade::State filter;
      for (auto& section : filter.sections) in >> section[0] >> section[1];
      for (double& pipe : filter.pipe) in >> pipe;
      // The filter is first made for this rate and then given its recorded values; the other way
      // round they would be lost.
      state.receiverFilter.emplace(rate);
      state.receiverFilter->restore(filter);
    }
    quint8 voices = 0;
    in >> voices;
    // Checked before the loop, which writes into an array of fixed size.
    if (voices > kMixerMaxVoices) throw MixerRecordingError("too many recorded voices");
    state.count = voices;
    for (int i = 0; i < voices; ++i) state.voices[static_cast<std::size_t>(i)] = readVoice(in);
    // The stream keeps its first error, so one check after the whole state covers all its fields.
    // Voices read past the end come out as zeros, pass the range check and are caught here.
    if (in.status() != QDataStream::Ok) throw MixerRecordingError("mixer states cut short");
  }
  return states;
}

namespace {

// The FLAC stream of a clip, made and read in memory.
struct FlacBytes {
  QByteArray bytes;
  // Offset of the next byte to hand to the decoder; the encoder only appends and leaves it at 0.
  qsizetype read = 0;
};

FLAC__StreamEncoderWriteStatus writeFlac(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                         size_t bytes, uint32_t, uint32_t, void* client) {
  static_cast<FlacBytes*>(client)->bytes.append(reinterpret_cast<const char*>(buffer),
                                                 static_cast<qsizetype>(bytes));
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Shared by the three decoder callbacks. They record a failure in the flag instead of throwing
// through the C library, and decodeClip() looks at it afterwards.
struct FlacDecoding {
  FlacBytes in;
  QByteArray pcm;
  bool failed = false;
};

FLAC__StreamDecoderReadStatus readFlac(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                       size_t* bytes, void* client) {
  FlacBytes& in = static_cast<FlacDecoding*>(client)->in;
  const qsizetype left = in.bytes.size() - in.read;
  if (left <= 0) {
    *bytes = 0;
    return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }
  // On entry the count holds the room in the buffer, on return the bytes delivered. With 5000
  // bytes left and room for 8192 it hands over 5000, and the next call reports the end.
  const qsizetype count = std::min<qsizetype>(left, static_cast<qsizetype>(*bytes));
  std::memcpy(buffer, in.bytes.constData() + in.read, static_cast<std::size_t>(count));
  in.read += count;
  *bytes = static_cast<size_t>(count);
  return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus writePcm(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const buffer[], void* client) {
  auto& decoding = *static_cast<FlacDecoding*>(client);
  // Clips are mono with 16 bits; anything else would be cut down wrongly by the cast below.
  if (frame->header.channels != 1 || frame->header.bits_per_sample != 16) {
    decoding.failed = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  const qsizetype at = decoding.pcm.size();
  // Each block is appended behind the earlier ones: 4096 samples add 8192 bytes.
  decoding.pcm.resize(at + 2 * static_cast<qsizetype>(frame->header.blocksize));
  for (uint32_t i = 0; i < frame->header.blocksize; ++i) {
    qToLittleEndian<qint16>(static_cast<qint16>(buffer[0][i]), decoding.pcm.data() + at + 2 * i);
  }
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC can find its place again after an error and still report success at the end, so the
// error has to be remembered here.
void flacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
  static_cast<FlacDecoding*>(client)->failed = true;
}

}  // namespace

QString encodeClip(const QByteArray& pcm) {
  // An odd last byte is dropped: 7 bytes count as 3 samples.
  const qsizetype count = pcm.size() / 2;
  // The sample count first, so that a clip read back is known to be whole.
  QByteArray out(4, Qt::Uninitialized);
  qToLittleEndian<quint32>(static_cast<quint32>(count), out.data());
  // An empty clip is stored as its count alone, four zero bytes, with no FLAC stream behind it.
  if (count > 0) {
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr) throw MixerRecordingError("no FLAC encoder");
    // libFLAC accepts these settings only before the stream is initialised.
    FLAC__stream_encoder_set_channels(encoder, 1);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, kMixerClipRate);
    FLAC__stream_encoder_set_compression_level(encoder, 8);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, static_cast<FLAC__uint64>(count));
    FlacBytes flac;
    // Without a seek callback the encoder cannot go back to correct its header, so the header
    // keeps the sample count set above.
    bool done = FLAC__stream_encoder_init_stream(encoder, &writeFlac, nullptr, nullptr, nullptr,
                                                 &flac) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    // The clip is widened to 32 bits piece by piece, so long clips need no second full copy: 20000
    // samples go in as 8192, 8192 and 3616.
    std::vector<FLAC__int32> samples(static_cast<std::size_t>(std::min<qsizetype>(count, 8192)));
    for (qsizetype at = 0; done && at < count; at += static_cast<qsizetype>(samples.size())) {
      const qsizetype n = std::min<qsizetype>(count - at, static_cast<qsizetype>(samples.size()));
      for (qsizetype i = 0; i < n; ++i) {
        samples[static_cast<std::size_t>(i)] = qFromLittleEndian<qint16>(pcm.constData() + 2 * (at + i));
      }
      done = FLAC__stream_encoder_process_interleaved(encoder, samples.data(),
                                                      static_cast<uint32_t>(n)) != 0;
    }
    // Finishing writes out the last, partly filled block. It stands first in the condition so that
    // it also runs after an earlier failure.
    done = FLAC__stream_encoder_finish(encoder) != 0 && done;
    // Deleted before the check, so the exception below does not leak the encoder.
    FLAC__stream_encoder_delete(encoder);
    if (!done) throw MixerRecordingError("a clip could not be compressed");
    out.append(flac.bytes);
  }
  return QString::fromLatin1(out.toBase64());
}

QByteArray decodeClip(const QString& text) {
  const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
  if (bytes.size() < 4) throw MixerRecordingError("unreadable clip");
  const auto count = static_cast<qsizetype>(qFromLittleEndian<quint32>(bytes.constData()));
  // Matches the empty clip of encodeClip(), which has no stream to decode.
  if (count == 0) return {};
  FlacDecoding decoding;
  decoding.in.bytes = bytes.mid(4);
  decoding.pcm.reserve(count * 2);
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  if (decoder == nullptr) throw MixerRecordingError("no FLAC decoder");
  bool done = FLAC__stream_decoder_init_stream(decoder, &readFlac, nullptr, nullptr, nullptr,
                                               nullptr, &writePcm, nullptr, &flacError,
                                               &decoding) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
  done = done && FLAC__stream_decoder_process_until_end_of_stream(decoder) != 0;
  FLAC__stream_decoder_finish(decoder);
  FLAC__stream_decoder_delete(decoder);
  // The stored count shows up a stream that ends early without a decoder error: a count of 24000
  // demands exactly 48000 bytes.
  if (!done || decoding.failed || decoding.pcm.size() != count * 2) {
    throw MixerRecordingError("unreadable clip");
  }
  return decoding.pcm;
}

}  // namespace voxpile
