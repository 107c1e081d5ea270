// How the arrival in each contact state sounds: the calling station in its accent (a pile-up of
// several callers), and the operator's own closing transmissions.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "audio/audio_player.h"
#include "contest_run/contest_data_manager.h"
#include "contest_run/keyer_recordings.h"
#include "contest_run/state_machine/single_call/single_call_state_machine.h"
#include "contest_run/voice_clip.h"

namespace voxpile {

class ContestType;

class ContestStateAudio {
 public:
  // `stopped` is read before every clip is queued: once it holds, nothing more is queued.
  ContestStateAudio(const ContestDataManager& data, std::shared_ptr<const ContestType> contestType,
                    QString stationCallsign, const bool& stopped);

  // The operator's recorded messages, sent in place of the generated TU, exchange and callsign;
  // each one sent is reported to `sent`. Without them every transmission is generated.
  void setKeyerRecordings(std::shared_ptr<KeyerRecordings> recordings, KeyerSentCallback sent);

  // Queues the audio of the arrival in `state` by way of `event` (none for the first state).
  // When the operator spoke the event's transmission (`spoken`), the operator's own part of the
  // arrival is left out and only the other station is heard.
  QCoro::Task<void> playAudioByStateChange(std::shared_ptr<const SingleCallRunState> state,
                                           std::shared_ptr<const SingleCallRunEvent> event,
                                           bool spoken = false);

 private:
  // Queues what `type` asks for, spoken for `station` of DXCC entity `dxcc`.
  QCoro::Task<void> playAudioByPlayType(AudioPlayType type, QString station, int dxcc,
                                        bool isResetAudioStream);
  // Search and pounce: the operator's callsign (when the operator has just pounced), then the
  // station's answer with its exchange.
  QCoro::Task<void> playPounceAnswer(QString exchange, QString station, int dxcc, bool pounced);
  // Search and pounce: the operator's exchange, then the station's thanks.
  QCoro::Task<void> playSearchAndPounceEnd(QString myExchange, QString station, int dxcc,
                                           bool spoken);
  // Queues the pieces as one transmission: the operator's own when options.isMyAudio, else
  // `station`'s.
  QCoro::Task<void> playPieces(QList<VoicePiece> pieces, AddAudioOptions options,
                               QString station = {});
  // Every caller at once. As a band each speaks in its own country's accent; plain, all in
  // `accent`, the accent of the station the contact is with.
  QCoro::Task<void> playPileup(QStringList callsigns, QString accent, bool isResetAudioStream);
  // Queues the parts as one of the operator's own transmissions.
  QCoro::Task<void> playMine(QList<TransmissionPart> parts, AddAudioOptions options);
  // The operator's own exchange, "EXCH.wav" and the exchange spelled when generated.
  TransmissionPart myExchangePart(const QString& exchange) const;
  QList<VoicePiece> piecesOf(const AudioPlayType& type, int dxcc) const;
  QString formatted(const QString& exchange) const;

  ContestDataManager data_;
  std::shared_ptr<const ContestType> contestType_;
  QString stationCallsign_;
  const bool& stopped_;
  std::shared_ptr<KeyerRecordings> recordings_;
  KeyerSentCallback keyerSent_;
};

}  // namespace voxpile
