// Turns the operator's commands into the operator's own transmission and into events of the
// running contact's state machine. One handler per running session.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "contest_run/contest_data_manager.h"
#include "contest_run/operation_event.h"
#include "contest_run/state_machine/single_call/single_call_state_machine.h"
#include "contest_run/voice_clip.h"

namespace voxpile {

class ContestInputHandler;
class ContestType;

class ContestOperationEventHandler
    : public std::enable_shared_from_this<ContestOperationEventHandler> {
 public:
  ContestOperationEventHandler(const ContestDataManager& data, QString runId,
                               std::shared_ptr<const ContestType> contestType,
                               ContestInputHandler& inputHandler,
                               std::shared_ptr<SingleCallStateMachine> stateMachine);

  // Plays the operator's transmission for the command (cutting off whatever plays), then acts on
  // the contact. A failure to build the audio ends the task with that error and the contact is
  // left as it was. Callers do not wait for it.
  // `acting`, when given, is told the moment the command starts acting on the contact (after its
  // audio is built), which is the moment that decides what it does.
  QCoro::Task<void> handleOperationEvent(OperationEvent event, std::function<void()> acting = {});
  // The space bar: the operator moved on from RST, so it counts as filled.
  void handleInputAreaEvent(InputAreaEvent event);
  // Feeds the contact's state machine.
  void transition(std::shared_ptr<const SingleCallRunEvent> event);

  // The operator's exchange for the next contact: serial number = rows this run has logged
  // (duplicates included) + 1, counted afresh on every call.
  QCoro::Task<QString> myExchange();

  // The session has stopped: commands still in progress queue no more audio and send nothing.
  void dispose() { disposed_ = true; }

 private:
  // "CQ.wav" and the operator's callsign, in the operator's voice.
  QCoro::Task<QByteArray> obtainMyCqAudioData();
  // The operator's exchange for the next contact, spelled.
  QCoro::Task<QByteArray> obtainMySentExchangeAudioData();
  // `call` and the operator's exchange for the next contact, spelled.
  QCoro::Task<QByteArray> obtainHisCallAndMyExchange(QString call);
  QCoro::Task<void> playAudioByOperationEvent(OperationEvent event);
  // The operator's transmission for a command, or none when the command says nothing.
  std::optional<QCoro::Task<QByteArray>> operatorAudioFor(OperationEvent event);
  void handleOperationEventBusiness(OperationEvent event);
  QCoro::Task<void> handleHisCall();
  void handleHisCallAndMyExchange();
  QCoro::Task<void> handleSubmit(bool isOperateInput);
  // Search and pounce: answer the CQ-ing station, or call it again when no callsign is typed.
  QCoro::Task<void> submitPounce(QString call);
  // Search and pounce: send the operator's exchange once the station's is copied.
  QCoro::Task<void> submitPounceExchange(QString call, QString exchange);
  // Run operating: log the contact, send the callsign with the operator's exchange, or ask again.
  QCoro::Task<void> submitRunContact(QString call, QString exchange, bool isOperateInput);
  QCoro::Task<QByteArray> operatorClip(QList<VoicePiece> pieces);
  QString stationCallsign() const;
  QString hisCall() const;
  QString exchange() const;

  ContestDataManager data_;
  QString runId_;
  std::shared_ptr<const ContestType> contestType_;
  ContestInputHandler& inputHandler_;
  std::shared_ptr<SingleCallStateMachine> stateMachine_;
  bool disposed_ = false;
};

}  // namespace voxpile
