#include "audio/mixer_recording.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace voxpile {
namespace {

constexpr quint8 kStatesVersion = 1;
constexpr quint8 kClipVersion = 1;

enum VoiceFlag : quint8 {
  kLooping = 1,
  kReceiver = 2,
  kReleasing = 4,
  kFading = 8,
};

QByteArray unpack(const QString& text, quint8 version, const char* what) {
  const QByteArray packed = QByteArray::fromBase64(text.toLatin1());
  const QByteArray raw = packed.isEmpty() ? QByteArray() : qUncompress(packed);
  if (raw.isEmpty() || static_cast<quint8>(raw.front()) != version) {
    throw MixerRecordingError(std::string("unreadable ") + what);
  }
  return raw.mid(1);
}

QString pack(const QByteArray& raw, quint8 version) {
  QByteArray versioned;
  versioned.reserve(raw.size() + 1);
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
  out << quint8(copy.slot) << v.handle << v.sound << v.length << flags << v.index << v.phase
      << qint32(v.phaseRate) << v.volume;
  if (v.fading) {
    out << v.fadeFrom << v.fadeTarget << v.fadeMs << v.fadeElapsed << qint32(v.fadeRate);
  }
}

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
  if (slot >= kMixerMaxVoices || v.length < 0 || v.index < 0 || v.index >= std::max<qint64>(1, v.length)) {
    throw MixerRecordingError("a recorded voice is out of range");
  }
  return copy;
}

}  // namespace

QString encodeMixerStates(const std::vector<MixerSnapshot>& states) {
  QByteArray raw;
  QDataStream out(&raw, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.setFloatingPointPrecision(QDataStream::DoublePrecision);
  out << quint32(states.size());
  for (const MixerSnapshot& state : states) {
    out << state.frame << qint32(state.sampleRate) << quint8(state.shaping ? 1 : 0);
    if (state.shaping) {
      out << quint8(state.shaping->receiverFilter ? 1 : 0) << qint32(state.shaping->edgeFadeMs)
          << state.shaping->receiverGain;
    }
    out << quint8(state.receiverFilter ? 1 : 0);
    if (state.receiverFilter) {
      const BiquadCascade::State filter = state.receiverFilter->state();
      for (const auto& section : filter.sections) out << section[0] << section[1];
      for (const double pipe : filter.pipe) out << pipe;
    }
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
  if (count > static_cast<quint32>(raw.size())) throw MixerRecordingError("too many mixer states");
  std::vector<MixerSnapshot> states(count);
  for (MixerSnapshot& state : states) {
    qint32 rate = 0;
    quint8 shaped = 0;
    in >> state.frame >> rate >> shaped;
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
      state.receiverFilter.emplace(rate);
      state.receiverFilter->restore(filter);
    }
    quint8 voices = 0;
    in >> voices;
    if (voices > kMixerMaxVoices) throw MixerRecordingError("too many recorded voices");
    state.count = voices;
    for (int i = 0; i < voices; ++i) state.voices[static_cast<std::size_t>(i)] = readVoice(in);
    if (in.status() != QDataStream::Ok) throw MixerRecordingError("mixer states cut short");
  }
  return states;
}

QString encodeClip(const QByteArray& pcm) {
  const qsizetype count = pcm.size() / 2;
  QByteArray deltas(count * 2, Qt::Uninitialized);
  qint16 previous = 0;
  for (qsizetype i = 0; i < count; ++i) {
    const auto sample = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
    // Wraps around in 16 bits, and back again on decoding.
    const auto delta = static_cast<quint16>(static_cast<quint16>(sample) - static_cast<quint16>(previous));
    // Low bytes first, then high bytes: the high bytes of small differences compress well.
    deltas[i] = static_cast<char>(delta & 0xFF);
    deltas[count + i] = static_cast<char>(delta >> 8);
    previous = sample;
  }
  return pack(deltas, kClipVersion);
}

QByteArray decodeClip(const QString& text) {
  const QByteArray deltas = unpack(text, kClipVersion, "clip");
  if (deltas.size() % 2 != 0) throw MixerRecordingError("a clip of odd length");
  const qsizetype count = deltas.size() / 2;
  QByteArray pcm(count * 2, Qt::Uninitialized);
  quint16 previous = 0;
  for (qsizetype i = 0; i < count; ++i) {
    const auto delta = static_cast<quint16>(static_cast<quint8>(deltas[i]) |
                                            (static_cast<quint8>(deltas[count + i]) << 8));
    previous = static_cast<quint16>(previous + delta);
    qToLittleEndian<qint16>(static_cast<qint16>(previous), pcm.data() + 2 * i);
  }
  return pcm;
}

}  // namespace voxpile
