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
#include "contest_run/keyer_recordings.h"
#include "contest_run/operation_event.h"
#include "contest_run/spoken_command.h"
#include "contest_run/state_machine/single_call/single_call_state_machine.h"
#include "contest_run/voice_clip.h"

namespace voxpile {

class ContestInputHandler;
class ContestType;

class ContestOperationEventHandler
    : public std::enable_shared_from_this<ContestOperationEventHandler> {
 public:
  // A message with a recording in `recordings` is sent from it; without `recordings` every
  // message is generated.
  ContestOperationEventHandler(const ContestDataManager& data, QString runId,
                               std::shared_ptr<const ContestType> contestType,
                               ContestInputHandler& inputHandler,
                               std::shared_ptr<SingleCallStateMachine> stateMachine,
                               std::shared_ptr<KeyerRecordings> recordings = nullptr,
                               KeyerSentCallback keyerSent = {});

  // Plays the operator's transmission for the command (cutting off whatever plays), then acts on
  // the contact. A failure to build the audio ends the task with that error and the contact is
  // left as it was. Callers do not wait for it.
  // `acting`, when given, is told the moment the command starts acting on the contact (after its
  // audio is built), which is the moment that decides what it does.
  // A command given by voice (`spoken`) plays nothing: the operator said it. The events it sends
  // are noted in the spoken events set with setSpokenEvents().
  QCoro::Task<void> handleOperationEvent(OperationEvent event, std::function<void()> acting = {},
                                         bool spoken = false);
  void setSpokenEvents(std::shared_ptr<SpokenEvents> events) { spokenEvents_ = std::move(events); }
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
  // `call` and the operator's exchange for the next contact.
  QCoro::Task<QByteArray> obtainHisCallAndMyExchange(QString call);
  // A fixed message: the operator's recording when there is one, else the generated clip.
  QCoro::Task<QByteArray> messageAudio(KeyerMessage message);
  // The operator's exchange for the next contact.
  QCoro::Task<QByteArray> myExchangeAudio();
  TransmissionPart myExchangePart(const QString& exchange) const;
  // The parts in the operator's voice, recorded messages reported as sent.
  QCoro::Task<QByteArray> transmission(QList<TransmissionPart> parts);
  QCoro::Task<void> playAudioByOperationEvent(OperationEvent event);
  // The operator's transmission for a command, or none when the command says nothing.
  std::optional<QCoro::Task<QByteArray>> operatorAudioFor(OperationEvent event);
  void handleOperationEventBusiness(OperationEvent event, bool spoken);
  QCoro::Task<void> handleHisCall(bool spoken);
  void handleHisCallAndMyExchange(bool spoken);
  QCoro::Task<void> handleSubmit(bool isOperateInput, bool spoken);
  // Search and pounce: answer the CQ-ing station, or call it again when no callsign is typed.
  QCoro::Task<void> submitPounce(QString call, bool spoken);
  // Search and pounce: send the operator's exchange once the station's is copied.
  QCoro::Task<void> submitPounceExchange(QString call, QString exchange, bool spoken);
  // Run operating: log the contact, send the callsign with the operator's exchange, or ask again.
  QCoro::Task<void> submitRunContact(QString call, QString exchange, bool isOperateInput,
                                     bool spoken);
  // Feeds the machine, noting an event of a spoken command.
  void send(std::shared_ptr<const SingleCallRunEvent> event, bool spoken);
  QCoro::Task<QByteArray> operatorClip(QList<VoicePiece> pieces);
  QString stationCallsign() const;
  QString hisCall() const;
  QString exchange() const;

  ContestDataManager data_;
  QString runId_;
  std::shared_ptr<const ContestType> contestType_;
  ContestInputHandler& inputHandler_;
  std::shared_ptr<SingleCallStateMachine> stateMachine_;
  std::shared_ptr<KeyerRecordings> recordings_;
  KeyerSentCallback keyerSent_;
  std::shared_ptr<SpokenEvents> spokenEvents_;
  bool disposed_ = false;
};

}  // namespace voxpile
