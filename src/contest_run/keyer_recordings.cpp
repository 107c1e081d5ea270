/*
 * Builds the audio of an operator's transmission from recorded messages where they exist and
 * generated speech elsewhere. loadTransmission asks KeyerRecordings for each part that names a
 * message, and falls back to the part's generated pieces when there is none. KeyerRecordings
 * answers from its table of known results and goes to the store only for a message not yet in it;
 * a table filled from events has its answers in place beforehand.
 */
#include "contest_run/keyer_recordings.h"

#include <utility>

#include "common/byte_join.h"
#include "contest_run/function_keys.h"
#include "contest_type/contest_type.h"
#include "training/training_run_event.h"

namespace voxpile {

std::optional<KeyerMessage> keyerMessageFor(OperationEvent event) {
  switch (event) {
    case OperationEvent::Cq:
      return KeyerMessage::Cq;
    case OperationEvent::Exch:
      return KeyerMessage::Exchange;
    case OperationEvent::Tu:
      return KeyerMessage::Tu;
    case OperationEvent::MyCall:
      return KeyerMessage::MyCall;
    case OperationEvent::B4:
      return KeyerMessage::B4;
    case OperationEvent::Agn:
      return KeyerMessage::Agn;
    case OperationEvent::Nil:
      return KeyerMessage::Nil;
    // These commands either include the other station's callsign or are not fixed messages, so no
    // recording can stand for them.
    case OperationEvent::HisCall:
    case OperationEvent::Submit:
    case OperationEvent::Cancel:
    case OperationEvent::HisCallAndMyExchange:
      break;
  }
  return std::nullopt;
}

QString functionKeyNameFor(const FunctionKeyMap& map, KeyerMessage message) {
  for (const FunctionKeyMap::Binding& binding : map.bindings()) {
    // Searches the map backwards, from message to key; if several keys send the message, the first
    // in map order is named.
    if (keyerMessageFor(binding.event) == message) {
      // Relies on Qt numbering the function keys consecutively: Key_F3 - Key_F1 + 1 gives 3, hence
      // "F3".
      return QStringLiteral("F%1").arg(binding.key - Qt::Key_F1 + 1);
    }
  }
  return {};
}

QList<VoicePiece> generatedMessagePieces(KeyerMessage message, const QString& callsign,
                                         const QString& exchange) {
  const QString voice = kOperatorVoice.toString();
  const auto phrase = [&voice](const char* fileName) {
    return QList<VoicePiece>{VoicePiece::phrase(voice, QString::fromLatin1(fileName))};
  };
  switch (message) {
    case KeyerMessage::Cq:
      return {VoicePiece::phrase(voice, QStringLiteral("CQ.wav")),
              VoicePiece::spelled(voice, callsign)};
    case KeyerMessage::Exchange:
      return {VoicePiece::spelled(voice, exchange)};
    case KeyerMessage::Tu:
      return phrase("TU_QRZ.wav");
    case KeyerMessage::MyCall:
      return {VoicePiece::spelled(voice, callsign)};
    case KeyerMessage::B4:
      return phrase("BEFORE.wav");
    case KeyerMessage::Agn:
      return phrase("AGN.wav");
    case KeyerMessage::Nil:
      break;
  }
  return phrase("NO_COPY.wav");
}

TransmissionPart exchangePart(QList<VoicePiece> generated, const QString& exchange,
                              bool exchangeHasSerial) {
  TransmissionPart part{KeyerMessage::Exchange, std::move(generated), {}};
  if (exchangeHasSerial) {
    part.afterRecording = {VoicePiece::spelled(kOperatorVoice.toString(), exchange)};
  }
  return part;
}

QCoro::Task<QByteArray> loadTransmission(AudioLoader& loader, PhonicType alphabet,
                                         std::shared_ptr<KeyerRecordings> recordings,
                                         KeyerSentCallback sent, QList<TransmissionPart> parts) {
  QList<QByteArray> clips;
  QList<VoicePiece> pending;
  // Generated pieces in a row are loaded as one clip, as a transmission without recordings is.
  const auto flush = [&]() -> QCoro::Task<void> {
    if (pending.isEmpty()) co_return;
    // `pending` is emptied as its pieces are handed over, so the next flush cannot load them
    // again.
    QCoro::Task<QByteArray> loading = loadVoiceClip(loader, std::exchange(pending, {}), alphabet);
    clips.append(co_await std::move(loading));
  };
  for (TransmissionPart& part : parts) {
    std::optional<QByteArray> recording;
    if (part.message && recordings) {
      QCoro::Task<std::optional<QByteArray>> finding = recordings->recording(*part.message);
      recording = co_await std::move(finding);
    }
    if (!recording) {
      pending.append(std::move(part.generated));
      continue;
    }
    if (sent) sent(*part.message, *recording);
    // Generated pieces waiting from earlier parts must become a clip before the recording is
    // added, or they would be heard after it. A generated callsign followed by a recorded exchange
    // with a serial gives three clips: callsign, recording, and the spelled exchange from the last
    // flush.
    QCoro::Task<void> flushing = flush();
    co_await std::move(flushing);
    clips.append(std::move(*recording));
    pending.append(std::move(part.afterRecording));
  }
  QCoro::Task<void> flushing = flush();
  co_await std::move(flushing);
  if (clips.size() == 1) co_return clips.front();
  QCoro::Task<QByteArray> joining = concatUint8List(std::move(clips));
  co_return co_await std::move(joining);
}

bool exchangeHasSerialNumber(const ContestType& contestType) {
  // Builds the exchange for contacts 1 and 2 and compares them: "599 001" and "599 002" differ, so
  // a serial is present, while a fixed exchange comes out the same twice.
  return contestType.buildMyExchange(1) != contestType.buildMyExchange(2);
}

std::shared_ptr<KeyerRecordings> KeyerRecordings::live(VoiceKeyerStore store, QString callsign) {
  std::shared_ptr<KeyerRecordings> recordings(new KeyerRecordings);
  recordings->store_ = std::move(store);
  recordings->callsign_ = std::move(callsign);
  return recordings;
}

std::shared_ptr<KeyerRecordings> KeyerRecordings::fromEvents(
    const QList<TrainingRunEvent>& events) {
  std::shared_ptr<KeyerRecordings> recordings(new KeyerRecordings);
  // Each message starts as known to have no recording, so recording() finds its answer here and
  // does not reach `store_`, which is unset in this mode.
  for (KeyerMessage message : kKeyerMessages) recordings->known_.insert(message, std::nullopt);
  for (const TrainingRunEvent& event : events) {
    // An event with an empty recording is skipped and so does not displace an earlier one for the
    // same message.
    if (event.type() != TrainingRunEvent::kKeyerType || event.recording().isEmpty()) continue;
    if (const std::optional<KeyerMessage> message = keyerMessageFromId(event.keyerMessage())) {
      recordings->known_.insert(*message, event.recording());
    }
  }
  return recordings;
}

QCoro::Task<std::optional<QByteArray>> KeyerRecordings::recording(KeyerMessage message) {
  const auto found = known_.constFind(message);
  if (found != known_.constEnd()) co_return *found;
  // Keeps this object alive during the load, since the result is written to `known_` afterwards.
  auto self = shared_from_this();
  QCoro::Task<std::optional<QByteArray>> loading = store_->load(callsign_, message);
  std::optional<QByteArray> pcm = co_await std::move(loading);
  // A missing recording is remembered too, which saves asking the store for it again.
  known_.insert(message, pcm);
  co_return pcm;
}

}  // namespace voxpile
