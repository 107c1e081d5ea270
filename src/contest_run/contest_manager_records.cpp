// The session owner's record keeping: answers served, the event log, the review, and the times of
// the latest contacts.
#include <QPointer>
#include <algorithm>
#include <utility>

#include "audio/audio_player.h"
#include "audio/listen_recorder.h"
#include "callsign/callsign_text.h"
#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "contest_run/contest_timer.h"
#include "audio/keyer_clip.h"
#include "contest_type/score_helpers.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "settings/app_settings.h"
#include "training/contest_answer.h"
#include "training/qso_rate.h"
#include "training/copy_history.h"
#include "training/drill_plan.h"
#include "training/stored_drill_plan.h"
#include "training/session_history.h"
#include "training/session_summaries.h"

namespace voxpile {

namespace {
constexpr auto kCategory = u"contest";
// Served answers get a category of their own; the other log lines here go under kCategory.
constexpr auto kAnswerCategory = u"contest.answer";
}  // namespace

// Any exception while reading or decoding ends in the same empty list, so the caller cannot tell a
// failed read from a run with nothing to replay. A row whose decoding throws also discards the
// events already gathered.
QCoro::Task<QList<TrainingRunEvent>> ContestManager::loadEvents(QString replayRunId) {
  try {
    QCoro::Task<QList<EventLogTableData>> reading = data_.appDatabase().eventsOfRun(replayRunId);
    const QList<EventLogTableData> rows = co_await std::move(reading);
    QList<TrainingRunEvent> events;
    events.reserve(rows.size());
    for (const EventLogTableData& row : rows) {
      // The operator's inputs and the station's settings are kept beside the answers and the
      // recordings sent; a replay serves the answers and sends the same recordings.
      if (row.eventType != TrainingRunEvent::kAnswerType &&
          row.eventType != TrainingRunEvent::kKeyerType) {
        continue;
      }
      events.append(TrainingRunEvent::decode(row.payload));
    }
    co_return events;
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().warn(u"replay log unavailable, falling back to practice seeds", kCategory);
    log().error(u"failed to load replay log", kCategory, {}, info.text, info.stackTrace);
  }
  co_return QList<TrainingRunEvent>();
}

// The elapsed time is taken once, so the log line, the event in memory and the stored row agree on
// it. The logged question index counts from 1: with answerCount_ at 0 the first answer is logged
// as 1, and the counter rises afterwards.
void ContestManager::recordAnswer(const ContestAnswer& answer) {
  const qint64 elapsedMs = contestTimer().elapsedMs();
  log().info(u"Answer served", kAnswerCategory,
             {{QStringLiteral("runId"), runId_},
              {QStringLiteral("questionIndex"), answerCount_ + 1},
              {QStringLiteral("answerSource"), answerSourceLabel_},
              {QStringLiteral("elapsedMs"), elapsedMs},
              {QStringLiteral("call"), answer.call()},
              {QStringLiteral("exchange"), answer.exchange()},
              {QStringLiteral("pileupCallsigns"), answer.pileupCallsigns()}});
  const TrainingRunEvent event = TrainingRunEvent::fromAnswer(elapsedMs, answer);
  // Kept in memory even when there is no record; recordEvent() below drops its row in that case.
  recordedEvents_.append(event);
  ++answerCount_;
  recordEvent(elapsedMs, event.type(), event.encode());
}

// Filters by type because recordedEvents_ also holds the keyer messages sent. The answers keep the
// order in which they were served.
QList<TrainingRunEvent> ContestManager::recordedAnswers() const {
  QList<TrainingRunEvent> answers;
  for (const TrainingRunEvent& event : recordedEvents_) {
    if (event.type() == TrainingRunEvent::kAnswerType) answers.append(event);
  }
  return answers;
}

// A message is logged again only when its recording differs from the last one logged for it.
// Sending recordings A, A, B, A of one message logs A, B, A: the second A matches and returns
// early, and B replaces A in the map, so the final A counts as a change.
void ContestManager::recordKeyerMessage(KeyerMessage message, const QByteArray& recording) {
  const auto logged = loggedRecordings_.constFind(message);
  if (logged != loggedRecordings_.constEnd() && *logged == recording) return;
  loggedRecordings_.insert(message, recording);
  const qint64 elapsedMs = contestTimer().elapsedMs();
  log().info(u"Message sent from the operator's recording", kCategory,
             {{QStringLiteral("runId"), runId_},
              {QStringLiteral("message"), keyerMessageId(message)},
              {QStringLiteral("elapsedMs"), elapsedMs},
              {QStringLiteral("recordingMs"), pcmDurationMs(recording)}});
  const TrainingRunEvent event =
      TrainingRunEvent::fromKeyerMessage(elapsedMs, keyerMessageId(message), recording);
  recordedEvents_.append(event);
  recordEvent(elapsedMs, event.type(), event.encode());
}

// Input is also taken while the session is starting or stopping, not just while it runs. In any
// other state it is dropped here.
void ContestManager::recordInput(const OperatorInputEvent& input) {
  if (lifecycle_ != Lifecycle::Starting && lifecycle_ != Lifecycle::Running &&
      lifecycle_ != Lifecycle::Stopping) {
    return;
  }
  recordEvent(input.elapsedMs(), input.type(), input.encode());
}

// Only queues the row in unstoredEvents_; nothing is written until the queue is taken. Without a
// record there is no run to file the row under, so it is dropped.
void ContestManager::recordEvent(qint64 elapsedMs, const QString& type, const QString& payload) {
  if (!record_) return;
  EventLogTableData row;
  row.runId = record_->runId;
  row.elapsedMs = elapsedMs;
  row.eventType = type;
  row.payload = payload;
  unstoredEvents_.append(row);
}

// Empties the queue in the same step, so a row is handed out once. Whoever takes the rows has to
// store them, as the queue no longer has them.
QList<EventLogTableData> ContestManager::takeUnstoredEvents() {
  return std::exchange(unstoredEvents_, {});
}

// Does nothing outside Running, which leaves the queued rows in place for whoever calls
// takeUnstoredEvents() next.
void ContestManager::storePendingEvents() {
  if (lifecycle_ != Lifecycle::Running || !record_) return;
  QList<EventLogTableData> rows = takeUnstoredEvents();
  // The listen recorder is optional. Its rows are filed under the same run id and go into the same
  // batch as the events.
  if (ListenRecorder* recorder = data_.audioPlayer().listenRecorder()) {
    rows.append(recorder->takeRows(record_->runId));
  }
  if (rows.isEmpty()) return;
  // The rows have left the queue by now, so a failed write is not tried again; it marks the record
  // incomplete instead. The task shares ownership of the record and can still do that after
  // record_ has moved on.
  fireAndForget(storeEvents(record_, std::move(rows)), QStringLiteral("contest.events"));
}

// Awaits one write and swallows its exception after logging it, so a caller such as
// finishSession() carries on after a failed write. The outcome is left in the record's incomplete
// flag, not in the task.
QCoro::Task<void> ContestManager::storeRecordPart(std::shared_ptr<SessionRecord> record,
                                                  QCoro::Task<void> writing, QString failure) {
  // The manager may be destroyed while the write is under way. The log line needs only the
  // parameters, which live in the coroutine; noteStorageFailure() needs the object, hence the
  // check before it.
  const QPointer<ContestManager> self(this);
  try {
    co_await std::move(writing);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(failure, kCategory, {{QStringLiteral("runId"), record->runId}}, info.text,
                info.stackTrace);
    if (self) noteStorageFailure(*record);
  }
}

// Not a coroutine itself: the insert is started within this call and its task handed to
// storeRecordPart(), so batches reach the database in the order of the calls.
QCoro::Task<void> ContestManager::storeEvents(std::shared_ptr<SessionRecord> record,
                                              QList<EventLogTableData> rows) {
  return storeRecordPart(std::move(record), data_.appDatabase().insertEvents(std::move(rows)),
                         QStringLiteral("failed to persist training event log"));
}

// The flag limits the warning and the signal to one per record, however many writes fail. It
// belongs to the record and not to the manager, so a failure in one session does not silence the
// next.
void ContestManager::noteStorageFailure(SessionRecord& record) {
  if (record.incomplete) return;
  record.incomplete = true;
  log().warn(u"The session's record is incomplete: a write to the database failed", kCategory,
             {{QStringLiteral("runId"), record.runId}});
  // The run id is copied into the callback, which therefore does not depend on the record staying
  // alive.
  publish([this, runId = record.runId] { emit storageFailedStream(runId); });
}

// Everything needed is passed by value, because the manager may start another session or be
// destroyed while this one is being closed. After each await the QPointer is checked before the
// manager is used again, and the remaining steps are given up once it is gone.
QCoro::Task<void> ContestManager::finishSession(std::shared_ptr<SessionRecord> record,
                                                QList<EventLogTableData> lastEvents,
                                                TrainingRunMetadata metadata,
                                                std::shared_ptr<const ContestType> contestType,
                                                QString reason) {
  const QPointer<ContestManager> self(this);
  AppDatabase& database = data_.appDatabase();
  // The database runs its writes in order: once this one is done, so are the earlier batches.
  QCoro::Task<void> storing = storeEvents(record, std::move(lastEvents));
  co_await std::move(storing);
  if (!self) co_return;
  QCoro::Task<QList<QsoTableData>> reading = database.qsosOfRun(metadata.runId());
  const QList<QsoTableData> qsos = co_await std::move(reading);
  if (!self) co_return;
  // Scored from the rows just read back, the same list the review is made from, so the score and
  // the review cover the same contacts.
  const qint64 score = contestType->scoreCalculator().calculateScore(qsos).score();
  const TrainingRunReview review = TrainingRunReview::fromQsos(reason, metadata, qsos, score);
  saveSessionReview(data_.appSettings(), review);
  // On disk before it is on screen: a kill right after the review appears must not lose it.
  QCoro::Task<void> flushing = data_.appSettings().flush();
  co_await std::move(flushing);
  if (!self) co_return;
  // Marked ended only once its review is kept, so that a session cut short in between is
  // still found at the next start (which then sees its review and only marks it ended).
  try {
    QCoro::Task<bool> finishing =
        database.finishRun(metadata.runId(), review.endedAt().toMSecsSinceEpoch(), reason);
    co_await std::move(finishing);
  } catch (...) {
    // Logged and passed over: the review is already on disk, so the summary and the publishing
    // below still go ahead.
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to mark the session as ended", kCategory,
                {{QStringLiteral("runId"), metadata.runId()}}, info.text, info.stackTrace);
  }
  if (!self) co_return;
  QCoro::Task<void> summarizing = keepSessionSummary(database, review);
  co_await std::move(summarizing);
  if (!self) co_return;
  // Read only now, after the last batch has been awaited, so a failure of that batch is included
  // in what the listeners are told.
  const bool recordStored = !record->incomplete;
  publish([this, review, recordStored] { emit reviewStream(review, recordStored); });
  // What is kept to hear contacts again is kept for the sessions in the history only: older
  // sessions have no review to play them from any more.
  QStringList kept;
  for (const TrainingRunReview& reviewed : sessionHistory(data_.appSettings())) {
    kept.append(reviewed.metadata().runId());
  }
  // Covers a history that does not list this run, so that the sound of the session just reviewed
  // survives the pruning. With a history of C and B and this run D, the list is C, B, D, and the
  // sound rows of an older run A are deleted.
  if (!kept.contains(metadata.runId())) kept.append(metadata.runId());
  // Comes last and fails with only a warning, since the review has already been published.
  try {
    QCoro::Task<int> pruning = database.deleteEventsOfOtherRuns(ListenRecorder::eventTypes(), kept);
    const int deleted = co_await std::move(pruning);
    if (deleted > 0) {
      log().info(u"Sound of sessions no longer in the history let go", kCategory,
                 {{QStringLiteral("rows"), deleted}});
    }
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().warn(u"failed to let go of the sound of older sessions", kCategory, {}, info.text);
  }
}

// After the await only locals are used, so this needs no QPointer, unlike finishSession().
QCoro::Task<QList<qint64>> ContestManager::recentCurrentRunQsoTimes() {
  QCoro::Task<QList<QsoTableData>> reading = data_.appDatabase().qsosOfRunByTime(runId_);
  const QList<QsoTableData> rows = co_await std::move(reading);
  const QList<QsoTableData> unique = uniqueQsos(rows);
  QList<qint64> times;
  // Starts at the last kQsoRateWindow contacts left after uniqueQsos(). Were the window 10, 13
  // contacts would start at index 3, and 4 contacts would give -6, which max() raises to 0. The
  // signed qsizetype is what lets the difference go below zero.
  for (qsizetype i = std::max<qsizetype>(0, unique.size() - kQsoRateWindow); i < unique.size(); ++i) {
    times.append(unique[i].utcInSeconds);
  }
  co_return times;
}

QCoro::Task<std::optional<DrillPlan>> ContestManager::replayedDrillPlan(QString replayRunId) {
  try {
    QCoro::Task<std::optional<DrillPlan>> reading =
        storedDrillPlan(data_.appDatabase(), replayRunId);
    // Awaited inside the try, so that a failed read reaches the catch and becomes nullopt.
    co_return co_await std::move(reading);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to read the replayed drill's plan; planning it afresh", kCategory,
                {{QStringLiteral("replayRunId"), replayRunId}}, info.text, info.stackTrace);
  }
  co_return std::nullopt;
}

// Gives the plan together with the notice to show for it. A failed read still gives a usable pair:
// a plan made from an empty history, and a notice saying why.
QCoro::Task<std::pair<DrillPlan, QString>> ContestManager::planDrillFromHistory(
    TrainingDifficulty difficulty) {
  try {
    QCoro::Task<QList<LoggedCopyRow>> reading = data_.appDatabase().loggedCopies();
    const QList<LoggedCopyRow> rows = co_await std::move(reading);
    const DrillHistory history =
        DrillHistory::from(CopyHistory::fromLoggedCopies(rows, data_.dxccManager()));
    DrillPlan plan = planDrill(history, difficulty);
    // Made before the plan is moved into the pair below.
    QString notice = drillStartNotice(plan);
    co_return std::pair(std::move(plan), std::move(notice));
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to read the contacts a drill is planned from", kCategory, {}, info.text,
                info.stackTrace);
  }
  co_return std::pair(planDrill({}, difficulty),
                      QStringLiteral("Your past contacts could not be read: this session runs as "
                                     "a normal run."));
}

}  // namespace voxpile
