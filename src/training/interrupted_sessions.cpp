/*
 * Closes the runs the database still lists as unfinished, rebuilding a review for those that have
 * contacts. Each run takes one of three ways: its review is already in the settings' history, it
 * has no contacts, or it is reviewed from its stored contacts and events. The review reaches the
 * disk before the run is marked finished, so a second interruption in between leaves the run
 * listed for the next start.
 */
#include "training/interrupted_sessions.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

#include "db/app_database.h"
#include "logging/app_logger.h"
#include "settings/app_settings.h"
#include "training/session_history.h"
#include "training/session_summaries.h"
#include "training/training_run_event.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"contest";

// The session ran at least until its last contact and its last stored answer.
qint64 lastKnownMs(const QList<QsoTableData>& qsos, const QList<EventLogTableData>& events) {
  // Contact times are in seconds and event times in milliseconds, both counted from the session's
  // start. A last contact at 95 s and a last event at 97200 ms give 97200. With neither, the
  // result is 0, which is the start itself.
  qint64 last = 0;
  for (const QsoTableData& qso : qsos) last = std::max(last, qso.utcInSeconds * 1000);
  for (const EventLogTableData& event : events) last = std::max(last, event.elapsedMs);
  return last;
}

}  // namespace

QCoro::Task<QList<TrainingRunReview>> reviewInterruptedSessions(AppDatabase& database,
                                                                AppSettings& settings,
                                                                const DxccManager& dxcc) {
  QCoro::Task<QList<RunTableData>> listing = database.unfinishedRuns();
  const QList<RunTableData> runs = co_await std::move(listing);
  QList<TrainingRunReview> added;
  if (runs.isEmpty()) co_return added;

  QHash<QString, TrainingRunReview> reviewed;
  for (const TrainingRunReview& review : sessionHistory(settings)) {
    reviewed.insert(review.metadata().runId(), review);
  }
  for (const RunTableData& run : runs) {
    // The kept review's own end time and reason go into the row, so a session that ended normally
    // is not relabelled as interrupted.
    if (const auto kept = reviewed.constFind(run.runId); kept != reviewed.constEnd()) {
      QCoro::Task<bool> finishing = database.finishRun(
          run.runId, kept->endedAt().toMSecsSinceEpoch(), kept->endReason());
      co_await std::move(finishing);
      continue;
    }
    QCoro::Task<QList<QsoTableData>> readingQsos = database.qsosOfRun(run.runId);
    const QList<QsoTableData> qsos = co_await std::move(readingQsos);
    const QString reason = TrainingRunReview::kEndInterrupted.toString();
    if (qsos.isEmpty()) {
      // With no contact to date the end by, the run ends at the moment it started.
      QCoro::Task<bool> finishing = database.finishRun(run.runId, run.startedAtUtc, reason);
      co_await std::move(finishing);
      log().info(u"Interrupted session without contacts marked ended", kCategory,
                 {{QStringLiteral("runId"), run.runId}});
      continue;
    }
    QCoro::Task<QList<EventLogTableData>> readingEvents = database.eventsOfRun(run.runId);
    const QList<EventLogTableData> events = co_await std::move(readingEvents);

    const TrainingRunMetadata metadata = TrainingRunMetadata::fromRunRow(run);
    const qint64 score = storedSessionScore(qsos, run.contestId, settings, dxcc);
    TrainingRunReview::Fields fields =
        TrainingRunReview::fromQsos(reason, metadata, qsos, score).fields();
    // Replaces the end time that fromQsos set, because events may reach past the last contact.
    fields.endedAt = metadata.startedAt().addMSecs(lastKnownMs(qsos, events));
    const TrainingRunReview review(std::move(fields));
    saveSessionReview(settings, review);
    // Keep this flush ahead of finishRun: a run marked finished is no longer listed, so a review
    // lost after that point would not be rebuilt.
    QCoro::Task<void> flushing = settings.flush();
    co_await std::move(flushing);
    QCoro::Task<bool> finishing =
        database.finishRun(run.runId, review.endedAt().toMSecsSinceEpoch(), reason);
    co_await std::move(finishing);
    QCoro::Task<void> summarizing = keepSessionSummary(database, review);
    co_await std::move(summarizing);
    log().info(u"Interrupted session reviewed", kCategory,
               {{QStringLiteral("runId"), run.runId},
                {QStringLiteral("qsoCount"), review.qsoCount()},
                {QStringLiteral("answerCount"),
                 qint64(std::count_if(events.cbegin(), events.cend(),
                                      [](const EventLogTableData& event) {
                                        return event.eventType == TrainingRunEvent::kAnswerType;
                                      }))}});
    // Only rebuilt reviews are returned; the two earlier branches leave the loop body before this.
    added.append(review);
  }
  co_return added;
}

}  // namespace voxpile
