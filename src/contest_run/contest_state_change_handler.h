// Gives the contact state machine its effects: for every state the machine arrives in it arms the
// 10-second retry, voices the other station, judges the operator's report, and logs, scores and
// advances a finished contact. It also ends the session when no station is left to call.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "common/scheduler.h"
#include "contest_run/contest_data_manager.h"
#include "contest_run/contest_state_audio.h"
#include "contest_run/spoken_command.h"
#include "contest_run/state_machine/single_call/single_call_state_machine.h"
#include "db/table_rows.h"
#include "training/training_difficulty.h"

namespace voxpile {

class AnswerSource;
class ContestTimer;
class ContestType;
class ScoreManager;

class ContestStateChangeHandler : public std::enable_shared_from_this<ContestStateChangeHandler> {
 public:
  using StopCallback = std::function<void(const QString& reason)>;
  using UnstoredContactCallback = std::function<void(const QsoTableData& row)>;
  // Decides when a transition the session makes of itself (a retry, the station's answer, the
  // next call) is made: it calls `make` now or later. None makes them at once.
  using TransitionGate = std::function<void(std::function<void()> make)>;

  static constexpr qint64 kRetryMs = 10'000;
  static constexpr qint64 kReportVerdictDelayMs = 500;

  // `timer` must outlive the handler. The station callsign is read from the settings now; how
  // the audio sounds (the session's difficulty) is the player's profile.
  ContestStateChangeHandler(QString runId, const ContestTimer& timer,
                            std::shared_ptr<const ContestType> contestType,
                            const ContestDataManager& data,
                            std::shared_ptr<SingleCallStateMachine> stateMachine,
                            std::shared_ptr<ScoreManager> scoreManager,
                            std::shared_ptr<AnswerSource> answerSource, StopCallback stop,
                            UnstoredContactCallback contactNotStored);
  ~ContestStateChangeHandler();

  // The machine arrived in `state` by way of `event` (none for the first state). Not awaited by
  // its caller; every step after a wait checks that the session still runs.
  QCoro::Task<void> handleToState(std::shared_ptr<const SingleCallRunState> state,
                                  std::shared_ptr<const SingleCallRunEvent> event);
  // The session has stopped: the retry is cancelled and nothing more is played, logged or sent.
  void dispose();
  void setTransitionGate(TransitionGate gate) { gate_ = std::move(gate); }
  // The events of commands given by voice, whose operator's transmission is not played.
  void setSpokenEvents(std::shared_ptr<const SpokenEvents> events) {
    spokenEvents_ = std::move(events);
  }
  // The operator's recorded messages for the closing TU, the exchange and the callsign.
  void setKeyerRecordings(std::shared_ptr<KeyerRecordings> recordings, KeyerSentCallback sent) {
    audio_.setKeyerRecordings(std::move(recordings), std::move(sent));
  }

 private:
  void setupRetryTimer(const SingleCallRunState& state);
  QCoro::Task<void> handleReportMyExchange(std::shared_ptr<const ReportMyExchange> report);
  // True while the session runs and the machine is still in this very state object.
  bool stillIn(const std::shared_ptr<const SingleCallRunState>& state) const;
  QCoro::Task<void> logQsoAndAdvance(QString correctCall, QString correctExchange,
                                     QString loggedCall, QString loggedExchange);
  QCoro::Task<void> logQso(QString correctCall, QString correctExchange, QString loggedCall,
                           QString loggedExchange);
  void transition(std::shared_ptr<const SingleCallRunEvent> event);
  TransitionGate gate_;
  std::shared_ptr<const SpokenEvents> spokenEvents_;

  QString runId_;
  const ContestTimer& timer_;
  std::shared_ptr<const ContestType> contestType_;
  ContestDataManager data_;
  std::shared_ptr<SingleCallStateMachine> stateMachine_;
  std::shared_ptr<ScoreManager> scoreManager_;
  std::shared_ptr<AnswerSource> answerSource_;
  StopCallback stop_;
  UnstoredContactCallback contactNotStored_;
  QString stationCallsign_;
  bool disposed_ = false;
  ContestStateAudio audio_;
  TimerHandle retryTimer_;
};

}  // namespace voxpile
