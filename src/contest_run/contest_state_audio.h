// How the arrival in each contact state sounds: the calling station in its accent (a pile-up mixed
// from several callers), and the operator's own closing transmissions.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "audio/audio_player.h"
#include "contest_run/contest_data_manager.h"
#include "contest_run/state_machine/single_call/single_call_state_machine.h"
#include "contest_run/voice_clip.h"
#include "training/training_difficulty.h"

namespace voxpile {

class ContestType;

class ContestStateAudio {
 public:
  // `stopped` is read before every clip is queued: once it holds, nothing more is queued. The
  // session's difficulty sets how far apart the callers of a pile-up start.
  ContestStateAudio(const ContestDataManager& data, std::shared_ptr<const ContestType> contestType,
                    TrainingDifficulty difficulty, QString stationCallsign, const bool& stopped);

  // Queues the audio of the arrival in `state` by way of `event` (none for the first state).
  QCoro::Task<void> playAudioByStateChange(std::shared_ptr<const SingleCallRunState> state,
                                           std::shared_ptr<const SingleCallRunEvent> event);

 private:
  // Queues what `type` asks for, spoken for the station of DXCC entity `dxcc`.
  QCoro::Task<void> playAudioByPlayType(AudioPlayType type, int dxcc, bool isResetAudioStream);
  // Search and pounce: the operator's callsign (when the operator has just pounced), then the
  // station's answer with its exchange.
  QCoro::Task<void> playPounceAnswer(QString exchange, int dxcc, bool pounced);
  // Search and pounce: the operator's exchange, then the station's thanks.
  QCoro::Task<void> playSearchAndPounceEnd(QString myExchange, int dxcc);
  QCoro::Task<void> playPieces(QList<VoicePiece> pieces, AddAudioOptions options);
  QCoro::Task<void> playPileup(QStringList callsigns, QString accent, bool isResetAudioStream);
  QList<VoicePiece> piecesOf(const AudioPlayType& type, int dxcc) const;
  void queue(const QByteArray& clip, AddAudioOptions options);
  QString formatted(const QString& exchange) const;

  ContestDataManager data_;
  std::shared_ptr<const ContestType> contestType_;
  TrainingDifficulty difficulty_;
  QString stationCallsign_;
  const bool& stopped_;
};

}  // namespace voxpile
