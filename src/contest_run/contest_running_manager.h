// One running training session: its random streams, calling stations, contact state machine, the
// handlers that give the machine its effects and turn keys into commands, the score, and the
// keyboard hook. Built in a fixed order when the session starts, taken down by stop().
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "contest_run/contest_data_manager.h"
#include "contest_run/keyer_recordings.h"
#include "contest_run/spoken_command.h"
#include "contest_run/state_machine/single_call/single_call_state_machine.h"
#include "db/table_rows.h"
#include "contest_run/operation_event.h"
#include "training/answer_source.h"
#include "training/operator_input_event.h"
#include "training/training_difficulty.h"
#include "training/training_mode.h"

namespace voxpile {

class ContestInputHandler;
class ContestOperationEventHandler;
class ContestStateChangeHandler;
class ContestTimer;
class ContestType;
class DrillPlan;
class KeyEventHandler;
class ScoreManager;
class SessionRandom;

class ContestRunningManager : public std::enable_shared_from_this<ContestRunningManager> {
 public:
  using AnswerRecorder = std::function<void(const ContestAnswer&)>;
  using StopCallback = std::function<void(const QString& reason)>;
  using UnstoredContactCallback = std::function<void(const QsoTableData& row)>;
  using InputRecorder = std::function<void(const OperatorInputEvent& input)>;

  struct Config {
    QString runId;
    std::shared_ptr<const ContestType> contestType;
    TrainingDifficulty difficulty;
    TrainingMode mode;
    qint64 questionSeed = 0;
    // The plan of a drill: its stations are drawn for the plan unless it is a fallback, which
    // draws them as a run does.
    std::shared_ptr<const DrillPlan> drillPlan;
    // Serves the recorded answers of an earlier session; none to draw stations from the pool.
    std::unique_ptr<AnswerSource> replaySource;
    // Told of every answer served.
    AnswerRecorder recordAnswer;
    // Ends the session with a reason.
    StopCallback stop;
    // Told of every contact the log could not store.
    UnstoredContactCallback contactNotStored;
    // Told of every command the operator gives the session: at the session time of the key, with
    // the number of state changes made when it acted.
    InputRecorder recordInput;
    // When the session's own transitions are made (ContestStateChangeHandler::TransitionGate);
    // none for at once.
    std::function<void(std::function<void()> make)> transitionGate;
    // The operator's recorded messages; none to send every message generated.
    std::shared_ptr<KeyerRecordings> keyerRecordings;
    // Told of every message sent from a recording.
    KeyerSentCallback keyerSent;
  };

  // Builds and starts a session: the audio loader gets its random streams, the first station is
  // drawn and heard, and the keyboard is hooked. A failure on the way (an empty pool, a replay
  // without answers) undoes what was done and propagates. `data` and `timer` must outlive it.
  static std::shared_ptr<ContestRunningManager> start(const ContestDataManager& data,
                                                      ContestTimer& timer, Config config);
  ~ContestRunningManager();
  ContestRunningManager(const ContestRunningManager&) = delete;
  ContestRunningManager& operator=(const ContestRunningManager&) = delete;

  std::shared_ptr<ContestOperationEventHandler> contestOperationEventHandler();
  // A command of the operator (a key of the keyboard or on screen): recorded, then handled.
  // Nothing happens once the session has stopped.
  void operate(OperationEvent event, bool spoken = false);
  // A transmission the operator spoke: the command it stands for in the contact's state acts as
  // its key would (a spoken callsign first goes into the Call field), without the operator's
  // audio, and is recorded as spoken. Nothing happens once the session has stopped.
  void operateSpoken(const SpokenContact& contact);
  // The space bar alone: recorded, then the entry area switches between Call and Exchange.
  void switchFields();
  // The score display follows this manager.
  std::shared_ptr<ScoreManager> scoreManager();

  // Takes the session down: no further audio, logging, events or retries from it; the audio loader
  // loses its random streams; the keyboard no longer reaches it. Safe to call more than once.
  void stop();
  bool isStopped() const { return stopped_; }
  // How many times the contact machine has changed state so far.
  qint64 transitionCount() const { return transitionCount_; }

  // The machine of the session; null until the first station has been drawn.
  std::shared_ptr<SingleCallStateMachine> stateMachine() const { return stateMachine_; }

 private:
  ContestRunningManager(const ContestDataManager& data, ContestTimer& timer, Config config);

  std::shared_ptr<SessionRandom> sessionRandom();
  ContestInputHandler& inputHandler();
  std::shared_ptr<AnswerSource> answerGenerator();
  std::shared_ptr<ContestStateChangeHandler> contestStateChangeHandler();
  KeyEventHandler& keyEventManager();

  void setupStateMachine();
  void setStateMachine(std::unique_ptr<SingleCallStateMachine> machine);
  void setupKeyboardListener();
  void recordInput(qint64 pressedAtMs, const QString& key);
  void onTransition(const SingleCallTransition& transition);
  void disposeStateMachine();

  ContestDataManager data_;
  ContestTimer& timer_;
  Config config_;
  bool stopped_ = false;
  qint64 transitionCount_ = 0;

  std::shared_ptr<SessionRandom> sessionRandom_;
  std::shared_ptr<ScoreManager> scoreManager_;
  std::shared_ptr<AnswerSource> answerGenerator_;
  std::shared_ptr<SingleCallStateMachine> stateMachine_;
  std::shared_ptr<ContestStateChangeHandler> contestStateChangeHandler_;
  std::shared_ptr<ContestOperationEventHandler> contestOperationEventHandler_;
  std::unique_ptr<KeyEventHandler> keyEventManager_;
  std::shared_ptr<SpokenEvents> spokenEvents_ = std::make_shared<SpokenEvents>();
};

}  // namespace voxpile
