// The operator's recorded messages a session sends in place of the generated ones: the current
// recordings of the station callsign for a live session, or exactly those a replayed session's
// event log holds.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "audio/voice_keyer_store.h"
#include "contest_run/operation_event.h"
#include "contest_run/voice_clip.h"

namespace voxpile {

class TrainingRunEvent;

// The message a function-key command sends, when its words never change: the eight bindable
// commands but the other station's callsign.
std::optional<KeyerMessage> keyerMessageFor(OperationEvent event);
// The function key (F1 to F8) a command is bound to in `map`, as "F1"; empty when unbound.
class FunctionKeyMap;
QString functionKeyNameFor(const FunctionKeyMap& map, KeyerMessage message);

class ContestType;
// Whether the operator's exchange holds the serial number: it then changes from contact to
// contact and is spoken from the generated digits after the recording.
bool exchangeHasSerialNumber(const ContestType& contestType);

// The generated message a recording stands in for, in the operator's voice: CQ is "CQ.wav" and
// `callsign` spelled, the exchange `exchange` spelled, my call `callsign` spelled, the others a
// phrase ("TU_QRZ.wav", "BEFORE.wav", "AGN.wav", "NO_COPY.wav").
QList<VoicePiece> generatedMessagePieces(KeyerMessage message, const QString& callsign,
                                         const QString& exchange);

class AudioLoader;

// Told of every message sent from one of the operator's recordings, with the recording.
using KeyerSentCallback = std::function<void(KeyerMessage, const QByteArray& recording)>;

// One part of an operator's transmission.
struct TransmissionPart {
  // A fixed message, sent from its recording when there is one; none for a part that changes
  // (the other station's callsign).
  std::optional<KeyerMessage> message;
  // What is spoken without a recording.
  QList<VoicePiece> generated;
  // What follows the recording when it is used: the serial number after a recorded exchange.
  QList<VoicePiece> afterRecording;
};

// The operator's exchange as one part: `generated` without a recording; with one, the recording
// and then `exchange` spelled when the exchange holds the serial number.
TransmissionPart exchangePart(QList<VoicePiece> generated, const QString& exchange,
                              bool exchangeHasSerial);

class KeyerRecordings;

// The parts loaded one after another (so random choices of the spelling follow the spoken order)
// and joined in order; a part's recording is reported to `sent`. Without `recordings` every part
// is generated. `loader` must outlive the task.
QCoro::Task<QByteArray> loadTransmission(AudioLoader& loader, PhonicType alphabet,
                                         std::shared_ptr<KeyerRecordings> recordings,
                                         KeyerSentCallback sent, QList<TransmissionPart> parts);

class KeyerRecordings : public std::enable_shared_from_this<KeyerRecordings> {
 public:
  // The recordings `store` holds for `callsign`, each read once, when first asked for: the
  // settings that could change them are locked while the session runs.
  static std::shared_ptr<KeyerRecordings> live(VoiceKeyerStore store, QString callsign);
  // Only the recordings the "keyer" events of `events` hold (the last one of each message);
  // every other message is generated, as it was when the session ran.
  static std::shared_ptr<KeyerRecordings> fromEvents(const QList<TrainingRunEvent>& events);

  // The recording of `message`, or none to send the generated one.
  QCoro::Task<std::optional<QByteArray>> recording(KeyerMessage message);

 private:
  KeyerRecordings() = default;

  std::optional<VoiceKeyerStore> store_;
  QString callsign_;
  // Messages already looked up, with their recording or none.
  QHash<KeyerMessage, std::optional<QByteArray>> known_;
};

}  // namespace voxpile
