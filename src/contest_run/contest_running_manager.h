// One running training session: its random streams, calling stations, contact state machine, the
// handlers that give the machine its effects and turn keys into commands, the score, and the
// keyboard hook. Built in a fixed order when the session starts, taken down by stop().
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "contest_run/contest_data_manager.h"
#include "contest_run/keyer_recordings.h"
#include "contest_run/state_machine/single_call/single_call_state_machine.h"
#include "db/table_rows.h"
#include "training/answer_source.h"
#include "training/training_difficulty.h"
#include "training/training_mode.h"

namespace voxpile {

class ContestInputHandler;
class ContestOperationEventHandler;
class ContestStateChangeHandler;
class ContestTimer;
class ContestType;
class KeyEventHandler;
class ScoreManager;
class SessionRandom;

class ContestRunningManager : public std::enable_shared_from_this<ContestRunningManager> {
 public:
  using AnswerRecorder = std::function<void(const ContestAnswer&)>;
  using StopCallback = std::function<void(const QString& reason)>;
  using UnstoredContactCallback = std::function<void(const QsoTableData& row)>;

  struct Config {
    QString runId;
    std::shared_ptr<const ContestType> contestType;
    TrainingDifficulty difficulty;
    TrainingMode mode;
    qint64 questionSeed = 0;
    // Serves the recorded answers of an earlier session; none to draw stations from the pool.
    std::unique_ptr<AnswerSource> replaySource;
    // Told of every answer served.
    AnswerRecorder recordAnswer;
    // Ends the session with a reason.
    StopCallback stop;
    // Told of every contact the log could not store.
    UnstoredContactCallback contactNotStored;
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

  // The on-screen function keys go through this handler.
  std::shared_ptr<ContestOperationEventHandler> contestOperationEventHandler();
  // The score display follows this manager.
  std::shared_ptr<ScoreManager> scoreManager();

  // Takes the session down: no further audio, logging, events or retries from it; the audio loader
  // loses its random streams; the keyboard no longer reaches it. Safe to call more than once.
  void stop();
  bool isStopped() const { return stopped_; }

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
  void onTransition(const SingleCallTransition& transition);
  void disposeStateMachine();

  ContestDataManager data_;
  ContestTimer& timer_;
  Config config_;
  bool stopped_ = false;

  std::shared_ptr<SessionRandom> sessionRandom_;
  std::shared_ptr<ScoreManager> scoreManager_;
  std::shared_ptr<AnswerSource> answerGenerator_;
  std::shared_ptr<SingleCallStateMachine> stateMachine_;
  std::shared_ptr<ContestStateChangeHandler> contestStateChangeHandler_;
  std::shared_ptr<ContestOperationEventHandler> contestOperationEventHandler_;
  std::unique_ptr<KeyEventHandler> keyEventManager_;
};

}  // namespace voxpile
