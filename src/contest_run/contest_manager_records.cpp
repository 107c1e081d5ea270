// The session owner's record keeping: answers served, the event log, the review, and the times of
// the latest contacts.
#include <QPointer>
#include <algorithm>

#include "callsign/callsign_text.h"
#include "contest_run/contest_manager.h"
#include "contest_run/contest_timer.h"
#include "contest_type/score_helpers.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "settings/app_settings.h"
#include "training/contest_answer.h"
#include "training/qso_rate.h"
#include "training/session_history.h"

namespace voxpile {

namespace {
constexpr auto kCategory = u"contest";
constexpr auto kAnswerCategory = u"contest.answer";
}  // namespace

QCoro::Task<QList<TrainingRunEvent>> ContestManager::loadEvents(QString replayRunId) {
  try {
    QCoro::Task<QList<EventLogTableData>> reading = data_.appDatabase().eventsOfRun(replayRunId);
    const QList<EventLogTableData> rows = co_await std::move(reading);
    QList<TrainingRunEvent> events;
    events.reserve(rows.size());
    for (const EventLogTableData& row : rows) events.append(TrainingRunEvent::decode(row.payload));
    co_return events;
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().warn(u"replay log unavailable, falling back to practice seeds", kCategory);
    log().error(u"failed to load replay log", kCategory, {}, info.text, info.stackTrace);
  }
  co_return QList<TrainingRunEvent>();
}

void ContestManager::recordAnswer(const ContestAnswer& answer) {
  const qint64 elapsedMs = contestTimer().elapsedMs();
  log().info(u"Answer served", kAnswerCategory,
             {{QStringLiteral("runId"), runId_},
              {QStringLiteral("questionIndex"), recordedAnswers_.size() + 1},
              {QStringLiteral("answerSource"), answerSourceLabel_},
              {QStringLiteral("elapsedMs"), elapsedMs},
              {QStringLiteral("call"), answer.call()},
              {QStringLiteral("exchange"), answer.exchange()},
              {QStringLiteral("pileupCallsigns"), answer.pileupCallsigns()}});
  recordedAnswers_.append(TrainingRunEvent::fromAnswer(elapsedMs, answer));
}

QCoro::Task<void> ContestManager::persistEventLog(QString runId) {
  if (recordedAnswers_.isEmpty()) co_return;
  // Taken before the first wait: the list is cleared as soon as this task is under way.
  QList<EventLogTableData> rows;
  rows.reserve(recordedAnswers_.size());
  for (const TrainingRunEvent& event : recordedAnswers_) {
    EventLogTableData row;
    row.runId = runId;
    row.elapsedMs = event.elapsedMs();
    row.eventType = event.type();
    row.payload = event.encode();
    rows.append(row);
  }
  try {
    QCoro::Task<void> writing = data_.appDatabase().insertEvents(std::move(rows));
    co_await std::move(writing);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to persist training event log", kCategory,
                {{QStringLiteral("runId"), runId}}, info.text, info.stackTrace);
  }
}

QCoro::Task<void> ContestManager::saveReview(TrainingRunMetadata metadata,
                                             std::shared_ptr<const ContestType> contestType,
                                             QString reason) {
  const QPointer<ContestManager> self(this);
  QCoro::Task<QList<QsoTableData>> reading = data_.appDatabase().qsosOfRun(metadata.runId());
  const QList<QsoTableData> qsos = co_await std::move(reading);
  if (!self) co_return;
  const qint64 score = contestType->scoreCalculator().calculateScore(qsos).score();
  const TrainingRunReview review = TrainingRunReview::fromQsos(reason, metadata, qsos, score);
  saveSessionReview(data_.appSettings(), review);
  // On disk before it is on screen: a kill right after the review appears must not lose it.
  QCoro::Task<void> flushing = data_.appSettings().flush();
  co_await std::move(flushing);
  if (!self) co_return;
  publish([this, review] { emit reviewStream(review); });
}

QCoro::Task<QList<qint64>> ContestManager::recentCurrentRunQsoTimes() {
  QCoro::Task<QList<QsoTableData>> reading = data_.appDatabase().qsosOfRunByTime(runId_);
  const QList<QsoTableData> rows = co_await std::move(reading);
  const QList<QsoTableData> unique = uniqueQsos(rows);
  QList<qint64> times;
  for (qsizetype i = std::max<qsizetype>(0, unique.size() - kQsoRateWindow); i < unique.size(); ++i) {
    times.append(unique[i].utcInSeconds);
  }
  co_return times;
}

}  // namespace voxpile
