/*
 * Builds one summary row per session and stores it in the database. keepSessionSummary does this
 * for a single review, while fillSessionSummaries catches up on ended sessions that have none,
 * taking the review from the settings history or rebuilding one from the stored contacts. Both go
 * through sessionSummaryOf, so rows have the same form whichever way they came about.
 */
#include "training/session_summaries.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <chrono>

#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "contest_type/station_exchange_settings.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "settings/app_settings.h"
#include "training/session_history.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"db";

// With 3 errors in 12 contacts the share is 9 / 12 = 0.75. Without contacts there is no share,
// which differs from 0.0, where every contact was wrong.
std::optional<double> shareRight(qint64 errors, qint64 contacts) {
  if (contacts <= 0) return std::nullopt;
  return double(contacts - errors) / double(contacts);
}

}  // namespace

SessionSummaryTableData sessionSummaryOf(const TrainingRunReview& review) {
  const TrainingRunMetadata& metadata = review.metadata();
  SessionSummaryTableData row;
  row.runId = metadata.runId();
  row.contestId = metadata.contestId();
  row.modeId = metadata.modeId();
  row.difficultyId = metadata.difficultyId();
  row.startedAtUtc = metadata.startedAt().toMSecsSinceEpoch();
  row.durationMs = review.duration().count();
  row.qsoCount = review.qsoCount();
  row.score = review.score();
  row.qsosPerHour = review.qsosPerHour();
  // Whole seconds, rounded down: 600.9 s counts as 600, so a score of 1200 gives 1200 * 3600 / 600
  // = 7200 per hour. A duration below one second gives 0 and must not reach the division.
  const qint64 seconds =
      std::chrono::duration_cast<std::chrono::seconds>(review.duration()).count();
  row.scorePerHour = seconds <= 0 ? 0.0 : double(review.score()) * 3600.0 / double(seconds);
  row.callsignAccuracy = shareRight(review.callsignErrors(), review.qsoCount());
  row.exchangeAccuracy = shareRight(review.exchangeErrors(), review.qsoCount());
  return row;
}

qint64 storedSessionScore(const QList<QsoTableData>& qsos, const QString& contestId,
                          const AppSettings& settings, const DxccManager& dxcc) {
  if (qsos.isEmpty()) return 0;
  const ContestDefinition& definition = ContestRegistry::byId(contestId);
  // The station callsign comes from the first contact, so the score follows the callsign used
  // then, but the exchange comes from the current settings.
  const std::shared_ptr<const ContestType> contestType =
      createContestType(definition, dxcc, qsos.first().stationCallsign,
                        stationExchangeConfig(settings, definition.id()));
  return contestType->scoreCalculator().calculateScore(qsos).score();
}

// The review is taken by value because it is used again after the task has been suspended, for the
// run id in the error line.
QCoro::Task<void> keepSessionSummary(AppDatabase& database, TrainingRunReview review) {
  try {
    QCoro::Task<void> storing = database.putSessionSummaries({sessionSummaryOf(review)});
    co_await std::move(storing);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to store the session summary", kCategory,
                {{QStringLiteral("runId"), review.metadata().runId()}}, info.text, info.stackTrace);
  }
}

// Exceptions from the database are passed on to the caller, unlike in keepSessionSummary. The
// three references are used after suspensions, so their objects must outlive the task.
QCoro::Task<int> fillSessionSummaries(AppDatabase& database, const AppSettings& settings,
                                      const DxccManager& dxcc) {
  QCoro::Task<QList<QString>> listingSummarized = database.summarizedRunIds();
  const QList<QString> summarizedList = co_await std::move(listingSummarized);
  QSet<QString> summarized(summarizedList.cbegin(), summarizedList.cend());
  QCoro::Task<QList<RunTableData>> listingRuns = database.endedRunsWithoutSummary();
  const QList<RunTableData> runs = co_await std::move(listingRuns);

  QHash<QString, TrainingRunReview> reviewed;
  for (const TrainingRunReview& review : sessionHistory(settings)) {
    reviewed.insert(review.metadata().runId(), review);
  }
  QList<SessionSummaryTableData> added;
  for (const RunTableData& run : runs) {
    // Marks the session as handled, so that the last pass over the history does not add it a
    // second time.
    summarized.insert(run.runId);
    // A kept review is preferred: it needs no database read and no scoring with today's exchange
    // settings.
    if (const auto kept = reviewed.constFind(run.runId); kept != reviewed.constEnd()) {
      added.append(sessionSummaryOf(*kept));
      continue;
    }
    QCoro::Task<QList<QsoTableData>> reading = database.qsosOfRun(run.runId);
    const QList<QsoTableData> qsos = co_await std::move(reading);
    TrainingRunReview::Fields fields =
        TrainingRunReview::fromQsos(run.endReason.value_or(QString()),
                                    TrainingRunMetadata::fromRunRow(run), qsos,
                                    storedSessionScore(qsos, run.contestId, settings, dxcc))
            .fields();
    // The end time is set from the session's row. A row without one uses its start time.
    fields.endedAt =
        QDateTime::fromMSecsSinceEpoch(run.endedAtUtc.value_or(run.startedAtUtc), Qt::UTC);
    added.append(sessionSummaryOf(TrainingRunReview(std::move(fields))));
  }
  // Picks up the history reviews whose session neither had a summary nor was among the rows just
  // handled.
  for (auto it = reviewed.cbegin(); it != reviewed.cend(); ++it) {
    if (!summarized.contains(it.key())) added.append(sessionSummaryOf(it.value()));
  }
  if (added.isEmpty()) co_return 0;
  // All rows are stored in one call at the end. If a read above throws, nothing has been added and
  // the next run begins from the same sessions.
  QCoro::Task<void> storing = database.putSessionSummaries(added);
  co_await std::move(storing);
  log().info(u"Session summaries filled in", kCategory,
             {{QStringLiteral("count"), qint64(added.size())}});
  co_return int(added.size());
}

}  // namespace voxpile
