/*
 * Loads the sessions and then the contact rows from the database, one read after the other, and
 * passes the rows to a pool thread for counting. The filter works afterwards on the loaded
 * sessions alone.
 */
#include "training/progress_history.h"

#include <QThreadPool>

#include "common/worker_pool.h"
#include "db/app_database.h"

namespace voxpile {

// Both references are held across the suspensions, so the database and dxcc must outlive the task.
QCoro::Task<ProgressHistory> loadProgressHistory(AppDatabase& database, const DxccManager& dxcc) {
  ProgressHistory history;
  QCoro::Task<QList<SessionSummaryTableData>> readingSessions = database.sessionSummaries();
  history.sessions = co_await std::move(readingSessions);
  QCoro::Task<QList<LoggedCopyRow>> readingCopies = database.loggedCopies();
  QList<LoggedCopyRow> rows = co_await std::move(readingCopies);
  // The job owns the rows by move but refers to dxcc.
  QCoro::Task<CopyHistory> counting = runOnWorkerPool(
      *QThreadPool::globalInstance(),
      [rows = std::move(rows), &dxcc] { return CopyHistory::fromLoggedCopies(rows, dxcc); });
  history.copies = co_await std::move(counting);
  co_return history;
}

QList<SessionSummaryTableData> filterSessions(const QList<SessionSummaryTableData>& sessions,
                                              const std::optional<QString>& contestId,
                                              const std::optional<QString>& difficultyId) {
  QList<SessionSummaryTableData> kept;
  for (const SessionSummaryTableData& session : sessions) {
    // An absent filter skips its test; a present but empty one matches only an empty id.
    if (contestId && session.contestId != *contestId) continue;
    if (difficultyId && session.difficultyId != *difficultyId) continue;
    kept.append(session);
  }
  return kept;
}

}  // namespace voxpile
