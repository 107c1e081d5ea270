/*
 * Runs a coroutine for a state arrival: it resets the retry timer, has the audio for the change
 * played and then, for a report or a finished contact, does the work that leads to the machine's
 * next event. Such events go back through transition(), at once or by way of the gate, which
 * closes the loop between handler and machine. The session may stop during a wait, so
 * handleToState and logQsoAndAdvance look at `disposed_` again afterwards, and the judging of a
 * report also checks that the machine has not moved. Exceptions from playing or logging are
 * written to the log and do not hold up the next station.
 */
#include "contest_run/contest_state_change_handler.h"

#include <exception>
#include <optional>

#include "audio/audio_player.h"
#include "contest_run/audio_not_playing.h"
#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_timer.h"
#include "contest_run/score_manager.h"
#include "contest_run/state_machine/single_call/run_state_machine.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "settings/app_settings.h"
#include "training/answer_source.h"

namespace voxpile {

namespace {

constexpr auto kStateCategory = u"contest.state";
constexpr auto kContestCategory = u"contest";
constexpr auto kQsoCategory = u"contest.qso";

QString describe(const char* typeName) { return QString::fromLatin1(typeName); }

// The states in which the calling station repeats itself when the operator does nothing.
bool retriesItself(const SingleCallRunState& state) {
  // A report is moved on by handleReportMyExchange and the two end states by logQsoAndAdvance, so
  // a retry there would compete with the event those methods send. A new state type has to be put
  // in one of the two lists.
  return visitState(
      state,
      [](const OneOf<WaitingSubmitCall, HeAskForExchange, HeRepeatCorrectCallAnswer,
                     WaitingSubmitMyExchange, SpListeningCq, SpWaitingHisExchange> auto&) {
        return true;
      },
      [](const OneOf<ReportMyExchange, QsoEnd, SpQsoEnd> auto&) { return false; });
}

}  // namespace

// `audio_` is built from the members `contestType_`, `stationCallsign_` and `disposed_`, so the
// header must keep declaring it after them. The parameter `contestType` is already moved from by
// then, which is why the member is passed on.
ContestStateChangeHandler::ContestStateChangeHandler(
    QString runId, const ContestTimer& timer, std::shared_ptr<const ContestType> contestType,
    const ContestDataManager& data,
    std::shared_ptr<SingleCallStateMachine> stateMachine, std::shared_ptr<ScoreManager> scoreManager,
    std::shared_ptr<AnswerSource> answerSource, StopCallback stop,
    UnstoredContactCallback contactNotStored)
    : runId_(std::move(runId)),
      timer_(timer),
      contestType_(std::move(contestType)),
      data_(data),
      stateMachine_(std::move(stateMachine)),
      scoreManager_(std::move(scoreManager)),
      answerSource_(std::move(answerSource)),
      stop_(std::move(stop)),
      contactNotStored_(std::move(contactNotStored)),
      stationCallsign_(data.appSettings().stationCallsign()),
      audio_(data, contestType_, stationCallsign_, disposed_) {}

ContestStateChangeHandler::~ContestStateChangeHandler() { retryTimer_.cancel(); }

void ContestStateChangeHandler::dispose() {
  // Coroutines that are suspended now are not cancelled; they find the flag set when they resume.
  // Nothing here clears it again, so a handler serves one session.
  disposed_ = true;
  retryTimer_.cancel();
}

QCoro::Task<void> ContestStateChangeHandler::handleToState(
    std::shared_ptr<const SingleCallRunState> state,
    std::shared_ptr<const SingleCallRunEvent> event) {
  // The caller does not await this task, so the coroutine itself holds the handler alive across
  // its waits. That also covers the methods it awaits below, which use `this` without a pointer of
  // their own.
  auto self = shared_from_this();
  if (disposed_) co_return;
  // Armed before the audio, so the 10 seconds run from the arrival in the state and not from the
  // end of the playback. The call is also needed for states without a retry, because it cancels
  // the one left by the previous state.
  setupRetryTimer(*state);
  try {
    // Until setSpokenEvents() has supplied a set, no event counts as spoken.
    const bool spoken = spokenEvents_ && spokenEvents_->contains(event);
    QCoro::Task<void> playing = audio_.playAudioByStateChange(state, event, spoken);
    co_await std::move(playing);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"Failed to play audio for state change", kStateCategory,
                {{QStringLiteral("to"), describe(state->typeName())},
                 {QStringLiteral("event"), event ? describe(event->typeName()) : QString()}},
                info.text, info.stackTrace);
  }
  if (disposed_) co_return;

  // The report is judged; a finished contact is logged and the next station called.
  std::optional<QCoro::Task<void>> acting = visitState(
      *state,
      [&](const ReportMyExchange& report) -> std::optional<QCoro::Task<void>> {
        // The new pointer shares ownership with `state` but points at the report inside it, so the
        // report lives through the waits and can still be compared with the machine's current
        // state.
        return handleReportMyExchange(std::shared_ptr<const ReportMyExchange>(state, &report));
      },
      [&](const QsoEnd& end) -> std::optional<QCoro::Task<void>> {
        // A corrected call takes precedence over the first one: with "K1AB" submitted and "K1ABC"
        // as the correction, "K1ABC" is logged.
        return logQsoAndAdvance(end.call, end.exchange,
                                end.correctedCall.value_or(end.submittedCall),
                                end.submittedExchange);
      },
      [&](const SpQsoEnd& end) -> std::optional<QCoro::Task<void>> {
        // This state supplies only the correct values here; what the operator logged is taken from
        // the input fields. They must be read now, since logQsoAndAdvance clears them before the
        // next call.
        const ContestInputHandler& input = data_.contestInputHandler();
        return logQsoAndAdvance(end.call, end.exchange, input.hisCall(), input.exchange());
      },
      [](const OneOf<WaitingSubmitCall, HeAskForExchange, HeRepeatCorrectCallAnswer,
                     WaitingSubmitMyExchange, SpListeningCq, SpWaitingHisExchange> auto&)
          -> std::optional<QCoro::Task<void>> { return std::nullopt; });
  if (acting) co_await std::move(*acting);
}

void ContestStateChangeHandler::setupRetryTimer(const SingleCallRunState& state) {
  // Cancelling first keeps at most one retry pending, however quickly states follow each other.
  retryTimer_.cancel();
  if (!retriesItself(state)) return;
  // A weak pointer keeps a pending retry from prolonging the handler's life; if the handler is
  // gone when the timer fires, nothing happens.
  const std::weak_ptr<ContestStateChangeHandler> weak = weak_from_this();
  retryTimer_ = data_.scheduler().singleShot(kRetryMs, [weak] {
    if (auto self = weak.lock()) self->transition(makeEvent<Retry>());
  });
}

QCoro::Task<void> ContestStateChangeHandler::handleReportMyExchange(
    std::shared_ptr<const ReportMyExchange> report) {
  log().debug(u"_handleReportMyExchange!", kContestCategory);
  // The operator's report is heard to its end before the station reacts.
  QCoro::Task<void> waiting = waitAudioNotPlaying(data_.audioPlayer(), data_.scheduler(), disposed_);
  co_await std::move(waiting);
  log().debug(QStringLiteral("currentState: ") +
                  describe(stateMachine_->currentState()->typeName()),
              kContestCategory);
  // The machine can leave the report while the audio is awaited, and again during the 500 ms
  // pause, so the check is made after both waits. A verdict sent without it would reach a state it
  // was not meant for.
  if (!stillIn(report)) co_return;
  co_await data_.scheduler().sleep(kReportVerdictDelayMs);
  if (!stillIn(report)) co_return;
  // An exact match is accepted without asking shouldRepeatCallsign; a differing call is accepted
  // only if that function returns true for it.
  if (report->submittedCall == report->call ||
      shouldRepeatCallsign(report->call, report->submittedCall)) {
    transition(makeEvent<ReceiveExchange>());
  } else {
    transition(makeEvent<CallsignInvalid>());
  }
}

bool ContestStateChangeHandler::stillIn(const std::shared_ptr<const SingleCallRunState>& state) const {
  // Shared pointers compare by address, so a later report with the same contents is a different
  // state and does not pass.
  return !disposed_ && stateMachine_->currentState() == state;
}

QCoro::Task<void> ContestStateChangeHandler::logQsoAndAdvance(QString correctCall,
                                                              QString correctExchange,
                                                              QString loggedCall,
                                                              QString loggedExchange) {
  // One empty value is enough to keep the contact out of the database and the score, but the
  // session still goes on to the next station.
  if (loggedCall.isEmpty() || loggedExchange.isEmpty()) {
    log().warn(u"QSO skipped: his call or exchange is empty", kStateCategory,
               {{QStringLiteral("call"), loggedCall}, {QStringLiteral("exchange"), loggedExchange}});
  } else {
    try {
      QCoro::Task<void> logging = logQso(correctCall, correctExchange, loggedCall, loggedExchange);
      co_await std::move(logging);
    } catch (...) {
      const ErrorInfo info = describeException(std::current_exception());
      log().error(u"failed to log the QSO, advancing anyway", kStateCategory,
                  {{QStringLiteral("call"), loggedCall}}, info.text, info.stackTrace);
    }
  }
  if (disposed_) co_return;
  data_.contestInputHandler().clear();

  std::optional<ContestAnswer> next;
  // The reason is carried out of the catch block because C++ does not allow `co_await` inside a
  // handler, and the audio has to be awaited before the session is stopped.
  std::optional<QString> exhaustedReason;
  try {
    next = answerSource_->generateAnswer();
  } catch (const AnswerSourceExhausted& exhausted) {
    exhaustedReason = exhausted.reason();
  }
  if (exhaustedReason) {
    QCoro::Task<void> waiting =
        waitAudioNotPlaying(data_.audioPlayer(), data_.scheduler(), disposed_);
    co_await std::move(waiting);
    if (disposed_) co_return;
    log().info(u"Answer sequence completed", kContestCategory,
               {{QStringLiteral("runId"), runId_}, {QStringLiteral("reason"), *exhaustedReason}});
    stop_(*exhaustedReason);
    co_return;
  }
  // The operator's closing transmission is heard completely before the next station calls.
  QCoro::Task<void> waiting = waitAudioNotPlaying(data_.audioPlayer(), data_.scheduler(), disposed_);
  co_await std::move(waiting);
  if (disposed_) co_return;
  // `next` holds a value here, as the exhausted case has already returned.
  transition(makeEvent<NextCall>(next->call(), next->exchange(), next->pileupCallsigns()));
}

QCoro::Task<void> ContestStateChangeHandler::logQso(QString correctCall, QString correctExchange,
                                                    QString loggedCall, QString loggedExchange) {
  QsoTableData row;
  row.callsign = loggedCall;
  row.callsignCorrect = correctCall;
  row.exchange = contestType_->exchangeManager().processExchange(loggedExchange);
  row.exchangeCorrect = correctExchange;
  row.runId = runId_;
  row.stationCallsign = stationCallsign_;
  // Despite the field's name this is the session clock: a contact 90 seconds after the start
  // stores 90. It is read before the insert is awaited, so a slow database does not shift it.
  row.utcInSeconds = timer_.elapsedSeconds();
  AppDatabase& database = data_.appDatabase();
  QCoro::Task<std::optional<QsoTableData>> inserting = database.insertQso(row);
  std::optional<QsoTableData> stored;
  // Keeping the exception lets both failures, a throw and an insert that returns nothing, pass
  // through the same callback below. The rethrown exception is then logged in logQsoAndAdvance.
  std::exception_ptr failure;
  try {
    stored = co_await std::move(inserting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!stored) {
    // The operator hears the usual thank-you either way; the log says the contact is missing.
    if (contactNotStored_) contactNotStored_(row);
    if (failure) std::rethrow_exception(failure);
    log().warn(u"QSO was not inserted", kStateCategory);
    co_return;
  }
  // Read after the insert, so the run is fetched with the new contact already stored. The
  // duplicate check and the score work from this same list.
  QCoro::Task<QList<QsoTableData>> reading = database.qsosOfRun(runId_);
  const QList<QsoTableData> rows = co_await std::move(reading);
  const bool duplicate = isDuplicateQso(rows, *stored);
  log().info(u"QSO logged", kQsoCategory,
             {{QStringLiteral("runId"), runId_},
              {QStringLiteral("qsoId"), stored->id},
              {QStringLiteral("elapsedSeconds"), stored->utcInSeconds},
              {QStringLiteral("call"), stored->callsign},
              {QStringLiteral("exchange"), stored->exchange},
              {QStringLiteral("correctCall"), correctCall},
              {QStringLiteral("correctExchange"), correctExchange},
              {QStringLiteral("duplicate"), duplicate}});
  scoreManager_->addQso(rows, *stored);
}

void ContestStateChangeHandler::transition(std::shared_ptr<const SingleCallRunEvent> event) {
  if (disposed_) return;
  if (!gate_) {
    stateMachine_->transition(event);
    return;
  }
  // A later transition applies to the state it was asked in, or not at all.
  const std::weak_ptr<ContestStateChangeHandler> weak = weak_from_this();
  // Capturing the state also keeps it alive until the gate runs this, so no new state can take its
  // address and be mistaken for it.
  gate_([weak, event, asked = stateMachine_->currentState()] {
    const auto self = weak.lock();
    if (!self || self->disposed_ || self->stateMachine_->currentState() != asked) return;
    self->stateMachine_->transition(event);
  });
}

}  // namespace voxpile
