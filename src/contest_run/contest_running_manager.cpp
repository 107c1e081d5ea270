/*
 * Sets up one contest session and passes events between its parts until it stops. start() draws
 * the first station, builds the state machine that suits it, has its first state handled and then
 * begins listening to the keys. From there commands from keys or voice go through operate() to the
 * operation handler, which drives the machine, and the machine's valid transitions come back
 * through onTransition() to the state change handler. The parts are created on first use, and both
 * handlers need the machine to exist first. Callbacks hold the session weakly, and stop() shuts
 * the parts down once.
 */
#include "contest_run/contest_running_manager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <stdexcept>

#include "audio/audio_loader.h"
#include "common/fire_and_forget.h"
#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_operation_event_handler.h"
#include "contest_run/contest_state_change_handler.h"
#include "contest_run/contest_timer.h"
#include "contest_run/function_keys.h"
#include "contest_run/key_event_handler.h"
#include "contest_run/score_manager.h"
#include "contest_run/state_machine/single_call/run_state_machine.h"
#include "contest_run/state_machine/single_call/search_and_pounce_state_machine.h"
#include "contest_type/contest_type.h"
#include "dxcc/dxcc_accent.h"
#include "dxcc/dxcc_manager.h"
#include "settings/app_settings.h"
#include "training/contest_answer_generator.h"
#include "training/drill_answer_generator.h"
#include "training/drill_plan.h"
#include "training/recording_answer_source.h"
#include "common/session_random.h"

namespace voxpile {

namespace {

const QString kWhere = QStringLiteral("contest.session");

// The pool's stations drawn with the session's streams, which it keeps alive for as long as it
// may be asked.
template <typename Generator>
class SeededAnswerGenerator final : public AnswerSource {
 public:
  // The generator's arguments are forwarded first and the random streams added as its last one.
  // They are taken from random_, because the parameter `random` has already been moved from.
  template <typename... Args>
  explicit SeededAnswerGenerator(std::shared_ptr<SessionRandom> random, Args&&... args)
      : random_(std::move(random)), generator_(std::forward<Args>(args)..., *random_) {}
  ContestAnswer generateAnswer() override { return generator_.generateAnswer(); }

 private:
  // Must stay declared before generator_: members are initialised in this order and destroyed in
  // reverse, so the streams exist for as long as the generator that was given a reference to them.
  std::shared_ptr<SessionRandom> random_;
  Generator generator_;
};

}  // namespace

ContestRunningManager::ContestRunningManager(const ContestDataManager& data, ContestTimer& timer,
                                             Config config)
    : data_(data), timer_(timer), config_(std::move(config)) {}

// Covers a session dropped without an explicit stop; after an earlier stop() this does nothing.
ContestRunningManager::~ContestRunningManager() { stop(); }

// Setup is kept out of the constructor because the callbacks need weak_from_this(), which is empty
// until a shared_ptr owns the object.
std::shared_ptr<ContestRunningManager> ContestRunningManager::start(const ContestDataManager& data,
                                                                    ContestTimer& timer,
                                                                    Config config) {
  std::shared_ptr<ContestRunningManager> session(
      new ContestRunningManager(data, timer, std::move(config)));
  try {
    // Set before the machine, since setting that up already starts handling the first state.
    data.audioLoader().setSessionRandom(session->sessionRandom());
    session->setupStateMachine();
    session->setupKeyboardListener();
  } catch (...) {
    // Undoes whatever part of the setup was reached, including the random streams left with the
    // audio loader, before the error goes on to the caller.
    session->stop();
    throw;
  }
  return session;
}

// One object for the whole session, seeded with the question seed and shared by the audio loader
// and the answer generator.
std::shared_ptr<SessionRandom> ContestRunningManager::sessionRandom() {
  if (!sessionRandom_) sessionRandom_ = std::make_shared<SessionRandom>(config_.questionSeed);
  return sessionRandom_;
}

ContestInputHandler& ContestRunningManager::inputHandler() { return data_.contestInputHandler(); }

std::shared_ptr<ScoreManager> ContestRunningManager::scoreManager() {
  if (!scoreManager_) {
    scoreManager_ = std::make_shared<ScoreManager>(config_.contestType->scoreCalculator());
  }
  return scoreManager_;
}

// Chooses the source of stations once: a replay comes first, then a drill plan that is not a
// fallback, then the ordinary generator for the mode and difficulty.
std::shared_ptr<AnswerSource> ContestRunningManager::answerGenerator() {
  if (!answerGenerator_) {
    // Moves the replay out of the config, so it can be used once; the check above keeps this from
    // running again.
    std::unique_ptr<AnswerSource> inner = std::move(config_.replaySource);
    if (!inner && config_.drillPlan && !config_.drillPlan->isFallback()) {
      const DxccManager& dxcc = data_.dxccManager();
      inner = std::make_unique<SeededAnswerGenerator<DrillAnswerGenerator>>(
          sessionRandom(), data_.callsignLoader(), config_.contestType, *config_.drillPlan,
          [&dxcc](const QString& callsign) {
            return obtainAccentByDxccId(dxcc.findCallsignDxccId(callsign));
          });
    }
    if (!inner) {
      inner = std::make_unique<SeededAnswerGenerator<ContestAnswerGenerator>>(
          sessionRandom(), data_.callsignLoader(), config_.contestType, config_.mode,
          config_.difficulty);
    }
    // Whichever source was chosen is wrapped, so a replayed session is given the recordAnswer
    // callback as well.
    answerGenerator_ =
        std::make_shared<RecordingAnswerSource>(std::move(inner), config_.recordAnswer);
  }
  return answerGenerator_;
}

std::shared_ptr<ContestStateChangeHandler> ContestRunningManager::contestStateChangeHandler() {
  if (!contestStateChangeHandler_) {
    // The handler copies the machine's pointer when it is created and is then kept, so one made
    // too early would hold null for the rest of the session.
    if (!stateMachine_) throw std::logic_error("ContestRunningManager: no state machine yet");
    contestStateChangeHandler_ = std::make_shared<ContestStateChangeHandler>(
        config_.runId, timer_, config_.contestType, data_, stateMachine_,
        scoreManager(), answerGenerator(), config_.stop, config_.contactNotStored);
    contestStateChangeHandler_->setTransitionGate(config_.transitionGate);
    contestStateChangeHandler_->setSpokenEvents(spokenEvents_);
    contestStateChangeHandler_->setKeyerRecordings(config_.keyerRecordings, config_.keyerSent);
  }
  return contestStateChangeHandler_;
}

std::shared_ptr<ContestOperationEventHandler>
ContestRunningManager::contestOperationEventHandler() {
  if (!contestOperationEventHandler_) {
    if (!stateMachine_) throw std::logic_error("ContestRunningManager: no state machine yet");
    contestOperationEventHandler_ = std::make_shared<ContestOperationEventHandler>(
        data_, config_.runId, config_.contestType, inputHandler(), stateMachine_,
        config_.keyerRecordings, config_.keyerSent);
    // The same set the state change handler gets, so events noted by one handler can be recognised
    // by the other.
    contestOperationEventHandler_->setSpokenEvents(spokenEvents_);
  }
  return contestOperationEventHandler_;
}

// The function keys are read from the settings when this is first called, so later changes to them
// do not affect the current session.
KeyEventHandler& ContestRunningManager::keyEventManager() {
  if (!keyEventManager_) {
    keyEventManager_ =
        std::make_unique<KeyEventHandler>(functionKeysFromSettings(data_.appSettings()));
  }
  return *keyEventManager_;
}

void ContestRunningManager::setupStateMachine() {
  const ContestAnswer first = answerGenerator()->generateAnswer();
  // The machine belongs to the session and keeps this listener, so a strong pointer would form a
  // cycle and neither would be freed.
  const std::weak_ptr<ContestRunningManager> weak = weak_from_this();
  const SingleCallTransitionListener listener = [weak](const SingleCallTransition& transition) {
    if (auto self = weak.lock()) self->onTransition(transition);
  };
  std::shared_ptr<const SingleCallRunState> initial;
  // The mode of the first station fixes the machine for the whole session.
  if (first.mode().usesSearchAndPounceMachine()) {
    auto listening = std::make_shared<const SpListeningCq>(first.call(), first.exchange());
    initial = listening;
    setStateMachine(initSearchAndPounceRunStateMachine(listening, listener));
  } else {
    auto calling = std::make_shared<const WaitingSubmitCall>(first.call(), first.exchange(),
                                                             first.pileupCallsigns());
    initial = calling;
    setStateMachine(initSingleCallRunStateMachine(calling, listener));
  }
  // The starting state does not come from a transition, so it is handed over here, with no event.
  // This has to follow setStateMachine(), without which the handler cannot be created.
  fireAndForget(contestStateChangeHandler()->handleToState(initial, nullptr), kWhere);
}

// Set once only, because the handlers keep their own pointer to the machine and would go on using
// the first one.
void ContestRunningManager::setStateMachine(std::unique_ptr<SingleCallStateMachine> machine) {
  if (stateMachine_) throw std::logic_error("ContestRunningManager: state machine set twice");
  stateMachine_ = std::move(machine);
}

void ContestRunningManager::setupKeyboardListener() {
  KeyEventHandler& keys = keyEventManager();
  const std::weak_ptr<ContestRunningManager> weak = weak_from_this();
  QObject::connect(&keys, &KeyEventHandler::operationEventStream, &keys,
                   [weak](OperationEvent event) {
                     if (auto self = weak.lock()) self->operate(event);
                   });
  QObject::connect(&keys, &KeyEventHandler::inputAreaEventStream, &keys, [weak](InputAreaEvent) {
    if (auto self = weak.lock()) self->switchFields();
  });
  // Installed after the connections are made, so no key arrives while nobody is listening.
  keys.install();
}

// The time is that of the key press, but the transition count is read when the command acts. A key
// pressed after 2 transitions whose audio is still being built when a third happens is kept with
// its press time and the count 3.
void ContestRunningManager::recordInput(qint64 pressedAtMs, const QString& key) {
  if (config_.recordInput) {
    config_.recordInput(OperatorInputEvent::key(pressedAtMs, key, transitionCount_));
  }
}

void ContestRunningManager::operate(OperationEvent event, bool spoken) {
  if (stopped_) return;
  // Kept when the command acts, with the time of the key: both are needed to replay it.
  const std::weak_ptr<ContestRunningManager> weak = weak_from_this();
  const QString name =
      spoken ? spokenKeyName(event) : QString::fromLatin1(operationEventName(event));
  // The press time is captured now, while recordInput() runs later, once the audio has been built.
  // The weak pointer makes that a no-op if the session is gone by then.
  const auto acting = [weak, name, pressedAt = timer_.sessionTimeMs()] {
    if (auto self = weak.lock()) self->recordInput(pressedAt, name);
  };
  fireAndForget(contestOperationEventHandler()->handleOperationEvent(event, acting, spoken),
                kWhere);
}

void ContestRunningManager::operateSpoken(const SpokenContact& contact) {
  if (stopped_ || !stateMachine_) return;
  ContestInputHandler& input = inputHandler();
  const SpokenCommand command =
      spokenCommand(contact, *stateMachine_->currentState(), !input.exchange().isEmpty());
  // Filled before the event is operated, because the handler takes the callsign from the input
  // fields. An empty call leaves the field as it is, and a command may also fill the field without
  // sending an event.
  if (!command.call.isEmpty()) input.fillCall(command.call);
  if (command.event) operate(*command.event, true);
}

void ContestRunningManager::switchFields() {
  if (stopped_) return;
  // Recorded directly, as switching fields has no audio to wait for.
  recordInput(timer_.sessionTimeMs(), OperatorInputEvent::kSwitchFieldsKey.toString());
  contestOperationEventHandler()->handleInputAreaEvent(InputAreaEvent::SwitchCallsignAndExchange);
  inputHandler().onSwitchCallsignAndExchange();
}

void ContestRunningManager::onTransition(const SingleCallTransition& transition) {
  const SingleCallTransitionValid* valid = transition.asValid();
  // Invalid transitions are not counted, so transitionCount_ numbers only real changes of state.
  // Changes that arrive after the stop are ignored.
  if (!valid || stopped_) return;
  ++transitionCount_;
  const std::shared_ptr<const SingleCallRunState>& to = valid->toState();
  fireAndForget(contestStateChangeHandler()->handleToState(to, valid->event()), kWhere);

  ContestInputHandler& input = inputHandler();
  // RST may have been filled earlier, for example by the space bar; it is then left alone.
  if (input.isRstFilled()) return;
  // The operator sent the call with Enter and the station answered, or the operator pounced.
  const bool rstGiven = visitState(
      *to, [](const WaitingSubmitMyExchange& answered) { return answered.isOperateInput; },
      [](const SpWaitingHisExchange&) { return true; },
      [](const OneOf<WaitingSubmitCall, HeAskForExchange, HeRepeatCorrectCallAnswer,
                     ReportMyExchange, QsoEnd, SpListeningCq, SpQsoEnd> auto&) { return false; });
  if (rstGiven) input.onRstFilled();
}

void ContestRunningManager::stop() {
  if (stopped_) return;
  // Set before anything is shut down, so that a stop() or a transition arriving during the
  // teardown returns at once.
  stopped_ = true;
  // Uses the members and not their accessors, which would create the parts just to dispose of
  // them.
  if (contestStateChangeHandler_) contestStateChangeHandler_->dispose();
  if (contestOperationEventHandler_) contestOperationEventHandler_->dispose();
  // Withdrawn only if the loader still holds this session's streams; those set by another session
  // since then are left in place.
  if (data_.audioLoader().sessionRandom() == sessionRandom_) data_.audioLoader().setSessionRandom({});
  disposeStateMachine();
  if (keyEventManager_) keyEventManager_->remove();
}

void ContestRunningManager::disposeStateMachine() {
  if (!stateMachine_) return;
  try {
    stateMachine_->dispose();
  } catch (const ConcurrentModificationError&) {
    // Stopped from inside one of the machine's own transitions: let go of its listeners once that
    // transition is over. Nothing reaches the session meanwhile, as it has stopped.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [machine = stateMachine_] { machine->dispose(); },
        Qt::QueuedConnection);
  }
}

}  // namespace voxpile
