/*
 * Carries out an operator command in two stages: its audio is built and queued, unless the command
 * was spoken, and then the command acts on the contact. Fixed messages and exchanges are built
 * through transmission(), which can use the operator's recordings, while a callsign alone goes
 * through operatorClip(). The events that result reach the state machine through send(), which
 * drops them once the handler is disposed. The coroutines keep the handler alive while suspended,
 * themselves or through the coroutine awaiting them, and look at disposed_ before acting, because
 * the session can stop while a command is in progress.
 */
#include "contest_run/contest_operation_event_handler.h"

#include "audio/audio_player.h"
#include "common/fire_and_forget.h"
#include "contest_run/audio_not_playing.h"
#include "contest_run/contest_input_handler.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "settings/app_settings.h"

namespace voxpile {

namespace {

constexpr auto kCategory = u"contest";
const QString kWhere = QStringLiteral("contest.operation");
// Everything the operator transmits is in the operator's own voice.
const QString kMyVoice = kOperatorVoice.toString();

}  // namespace

// The input handler is kept by reference and has to outlive this object, including the commands in
// progress that keep it alive. The object must be owned by a shared_ptr, as its methods call
// shared_from_this().
ContestOperationEventHandler::ContestOperationEventHandler(
    const ContestDataManager& data, QString runId, std::shared_ptr<const ContestType> contestType,
    ContestInputHandler& inputHandler, std::shared_ptr<SingleCallStateMachine> stateMachine,
    std::shared_ptr<KeyerRecordings> recordings, KeyerSentCallback keyerSent)
    : data_(data),
      runId_(std::move(runId)),
      contestType_(std::move(contestType)),
      inputHandler_(inputHandler),
      stateMachine_(std::move(stateMachine)),
      recordings_(std::move(recordings)),
      keyerSent_(std::move(keyerSent)) {}

QCoro::Task<void> ContestOperationEventHandler::handleOperationEvent(
    OperationEvent event, std::function<void()> acting, bool spoken) {
  // The caller does not wait for the task, so the command itself keeps the handler alive until it
  // ends.
  auto self = shared_from_this();
  if (!spoken) {
    QCoro::Task<void> playing = playAudioByOperationEvent(event);
    co_await std::move(playing);
  }
  // A session stopped while the audio was being built leaves the contact untouched, and `acting`
  // is not told.
  if (disposed_) co_return;
  // Told before the event is sent, so that a callback counting transitions sees the number from
  // before this command adds its own.
  if (acting) acting();
  handleOperationEventBusiness(event, spoken);
}

// The parameter is unnamed because its value makes no difference: any input area event marks RST
// as filled.
void ContestOperationEventHandler::handleInputAreaEvent(InputAreaEvent) {
  inputHandler_.setRstFilled(true);
}

void ContestOperationEventHandler::transition(std::shared_ptr<const SingleCallRunEvent> event) {
  send(std::move(event), false);
}

void ContestOperationEventHandler::send(std::shared_ptr<const SingleCallRunEvent> event,
                                        bool spoken) {
  if (disposed_) return;
  // Noted before the transition, because the machine calls its listeners from within it and the
  // event has to be in the set by then.
  if (spoken && spokenEvents_) spokenEvents_->add(event);
  stateMachine_->transition(event);
}

QCoro::Task<QString> ContestOperationEventHandler::myExchange() {
  auto self = shared_from_this();
  QCoro::Task<int> counting = data_.appDatabase().qsoCountOfRun(runId_);
  const int logged = co_await std::move(counting);
  // With 4 rows logged for the run, the exchange is built with serial number 5.
  co_return contestType_->buildMyExchange(logged + 1);
}

// The callsign part carries no message id, where messageAudio() names its message, so it is not
// tied to any recording. The exchange is a part of its own.
QCoro::Task<QByteArray> ContestOperationEventHandler::obtainHisCallAndMyExchange(QString call) {
  auto self = shared_from_this();
  QCoro::Task<QString> building = myExchange();
  const QString exchange = co_await std::move(building);
  QCoro::Task<QByteArray> loading =
      transmission({{std::nullopt, {VoicePiece::spelled(kMyVoice, std::move(call))}, {}},
                    myExchangePart(exchange)});
  co_return co_await std::move(loading);
}

// Only the exchange needs the serial number, and with it a database read; the other messages are
// built from the station's callsign alone.
QCoro::Task<QByteArray> ContestOperationEventHandler::messageAudio(KeyerMessage message) {
  if (message != KeyerMessage::Exchange) {
    return transmission({{message, generatedMessagePieces(message, stationCallsign(), {}), {}}});
  }
  return myExchangeAudio();
}

QCoro::Task<QByteArray> ContestOperationEventHandler::myExchangeAudio() {
  auto self = shared_from_this();
  QCoro::Task<QString> building = myExchange();
  const QString exchange = co_await std::move(building);
  QCoro::Task<QByteArray> loading = transmission({myExchangePart(exchange)});
  co_return co_await std::move(loading);
}

TransmissionPart ContestOperationEventHandler::myExchangePart(const QString& exchange) const {
  return exchangePart(generatedMessagePieces(KeyerMessage::Exchange, {}, exchange), exchange,
                      exchangeHasSerialNumber(*contestType_));
}

// The callback holds a weak pointer, so loading does not prolong the handler's life. A recording
// is reported only while the handler exists and is not disposed, and only if a callback was given,
// since calling an empty std::function throws.
QCoro::Task<QByteArray> ContestOperationEventHandler::transmission(QList<TransmissionPart> parts) {
  const std::weak_ptr<ContestOperationEventHandler> weak = weak_from_this();
  return loadTransmission(data_.audioLoader(), spellingAlphabet(data_.appSettings()), recordings_,
                          [weak](KeyerMessage message, const QByteArray& recording) {
                            const auto self = weak.lock();
                            if (self && !self->disposed_ && self->keyerSent_) {
                              self->keyerSent_(message, recording);
                            }
                          },
                          std::move(parts));
}

QCoro::Task<void> ContestOperationEventHandler::playAudioByOperationEvent(OperationEvent event) {
  auto self = shared_from_this();
  std::optional<QCoro::Task<QByteArray>> building = operatorAudioFor(event);
  // A command with nothing to say returns before the player is touched, so whatever is playing
  // goes on.
  if (!building) co_return;
  const QByteArray clip = co_await std::move(*building);
  if (disposed_) co_return;
  // The reset travels with the finished clip, so earlier audio is cut off only when its
  // replacement is ready, not while that is being built.
  data_.audioPlayer().addAudioData(clip, {.isMyAudio = true, .isResetCurrentStream = true});
}

// Reads the callsign field at once, when the command is given. The second stage reads the fields
// again after the audio is built, so text typed in between can change what the command does but
// not what is heard.
std::optional<QCoro::Task<QByteArray>> ContestOperationEventHandler::operatorAudioFor(
    OperationEvent event) {
  switch (event) {
    case OperationEvent::HisCall:
      if (hisCall().isEmpty()) return std::nullopt;
      return operatorClip({VoicePiece::spelled(kMyVoice, hisCall())});
    case OperationEvent::HisCallAndMyExchange:
      if (hisCall().isEmpty()) return std::nullopt;
      return obtainHisCallAndMyExchange(hisCall());
    case OperationEvent::Submit:
    case OperationEvent::Cancel:
      return std::nullopt;
    case OperationEvent::Cq:
    case OperationEvent::Exch:
    case OperationEvent::Tu:
    case OperationEvent::MyCall:
    case OperationEvent::B4:
    case OperationEvent::Agn:
    case OperationEvent::Nil:
      break;
  }
  // The seven events that break out of the switch arrive here, and the result is dereferenced. An
  // event added to that group therefore needs a message in keyerMessageFor().
  return messageAudio(*keyerMessageFor(event));
}

void ContestOperationEventHandler::handleOperationEventBusiness(OperationEvent event,
                                                               bool spoken) {
  switch (event) {
    // Calling CQ and asking for a repeat are the same to the machine: both are a Retry.
    case OperationEvent::Cq:
    case OperationEvent::Agn:
      send(makeEvent<Retry>(), spoken);
      break;
    case OperationEvent::Exch:
      log().debug(u"exch event", kCategory);
      send(makeEvent<SubmitHisExchange>(), spoken);
      break;
    case OperationEvent::HisCall:
      fireAndForget(handleHisCall(spoken), kWhere);
      break;
    case OperationEvent::Submit:
      fireAndForget(handleSubmit(true, spoken), kWhere);
      break;
    case OperationEvent::Cancel:
      // Acts on the player only; the contact stays in its state.
      data_.audioPlayer().reset();
      break;
    case OperationEvent::HisCallAndMyExchange:
      handleHisCallAndMyExchange(spoken);
      break;
    // These commands only transmit. Their audio was dealt with in the first stage and the contact
    // does not move.
    case OperationEvent::Tu:
    case OperationEvent::MyCall:
    case OperationEvent::B4:
    case OperationEvent::Nil:
      break;
  }
}

QCoro::Task<void> ContestOperationEventHandler::handleHisCall(bool spoken) {
  auto self = shared_from_this();
  // The operator's callsign transmission of this same command is heard to its end first.
  QCoro::Task<void> waiting =
      waitAudioNotPlaying(data_.audioPlayer(), data_.scheduler(), disposed_);
  co_await std::move(waiting);
  // Read after the wait, so a callsign corrected while the transmission was still playing is the
  // one submitted.
  const QString call = hisCall();
  if (disposed_ || call.isEmpty()) co_return;
  // The state is also read after the wait. The copy keeps it alive while send() moves the machine
  // on inside the visitor.
  const auto state = stateMachine_->currentState();
  visitState(
      *state,
      [&](const OneOf<WaitingSubmitCall, HeRepeatCorrectCallAnswer> auto&) {
        send(makeEvent<SubmitCall>(call), spoken);
      },
      [&](const HeAskForExchange&) { send(makeEvent<Retry>(), spoken); },
      [](const OneOf<ReportMyExchange, WaitingSubmitMyExchange, QsoEnd, SpListeningCq,
                     SpWaitingHisExchange, SpQsoEnd> auto&) {});
}

// While a call is awaited this works like a submit, except that isOperateInput is false. The
// fields still decide: with only the callsign filled it sends SubmitCallAndHisExchange, with both
// filled SubmitMyExchange.
void ContestOperationEventHandler::handleHisCallAndMyExchange(bool spoken) {
  const auto state = stateMachine_->currentState();
  visitState(
      *state,
      [&](const WaitingSubmitCall&) { fireAndForget(handleSubmit(false, spoken), kWhere); },
      [&](const WaitingSubmitMyExchange&) { send(makeEvent<Retry>(), spoken); },
      [](const OneOf<HeAskForExchange, HeRepeatCorrectCallAnswer, ReportMyExchange, QsoEnd,
                     SpListeningCq, SpWaitingHisExchange, SpQsoEnd> auto&) {});
}

QCoro::Task<void> ContestOperationEventHandler::handleSubmit(bool isOperateInput, bool spoken) {
  auto self = shared_from_this();
  const auto state = stateMachine_->currentState();
  const QString call = hisCall();
  const QString exchange = this->exchange();
  // A contact of search and pounce, or of run operating (whose logic also answers an ended
  // search-and-pounce contact).
  QCoro::Task<void> submitting = visitState(
      *state, [&](const SpListeningCq&) { return submitPounce(call, spoken); },
      [&](const SpWaitingHisExchange&) { return submitPounceExchange(call, exchange, spoken); },
      [&](const OneOf<WaitingSubmitCall, HeAskForExchange, HeRepeatCorrectCallAnswer,
                      ReportMyExchange, WaitingSubmitMyExchange, QsoEnd, SpQsoEnd> auto&) {
        return submitRunContact(call, exchange, isOperateInput, spoken);
      });
  co_await std::move(submitting);
}

// Awaits nothing; it is a coroutine so that the branches in handleSubmit() return the same type.
QCoro::Task<void> ContestOperationEventHandler::submitPounce(QString call, bool spoken) {
  send(call.isEmpty() ? makeEvent<Retry>() : makeEvent<SpPounce>(), spoken);
  co_return;
}

// Both fields must be filled; if either is empty the station is asked again and no serial number
// is counted.
QCoro::Task<void> ContestOperationEventHandler::submitPounceExchange(QString call,
                                                                     QString exchange,
                                                                     bool spoken) {
  if (call.isEmpty() || exchange.isEmpty()) {
    send(makeEvent<Retry>(), spoken);
    co_return;
  }
  QCoro::Task<QString> building = myExchange();
  const QString mine = co_await std::move(building);
  send(makeEvent<SpSubmitHisExchange>(mine), spoken);
}

// The filled fields decide: none gives a Retry, both submit the contact, and the callsign alone
// sends it with the operator's exchange. An exchange without a callsign sends nothing.
QCoro::Task<void> ContestOperationEventHandler::submitRunContact(QString call, QString exchange,
                                                                 bool isOperateInput,
                                                                 bool spoken) {
  if (call.isEmpty() && exchange.isEmpty()) {
    send(makeEvent<Retry>(), spoken);
  } else if (!call.isEmpty() && !exchange.isEmpty()) {
    // The exchange comes first here, while SubmitCallAndHisExchange below takes the callsign
    // first. Both are QStrings, so a swap would still compile.
    send(makeEvent<SubmitMyExchange>(exchange, call), spoken);
  } else if (!call.isEmpty()) {
    QCoro::Task<QString> building = myExchange();
    const QString mine = co_await std::move(building);
    send(makeEvent<SubmitCallAndHisExchange>(call, mine, isOperateInput), spoken);
  }
}

// Goes straight to the voice loader, without the recordings and without a report to keyerSent_.
QCoro::Task<QByteArray> ContestOperationEventHandler::operatorClip(QList<VoicePiece> pieces) {
  return loadVoiceClip(data_.audioLoader(), std::move(pieces),
                       spellingAlphabet(data_.appSettings()));
}

QString ContestOperationEventHandler::stationCallsign() const {
  return data_.appSettings().stationCallsign();
}

QString ContestOperationEventHandler::hisCall() const { return inputHandler_.hisCall(); }

QString ContestOperationEventHandler::exchange() const { return inputHandler_.exchange(); }

}  // namespace voxpile
