// Everything the progress view shows: the summary of every stored session, oldest first, and what
// the operator mishears over every contact ever logged.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "db/table_rows.h"
#include "training/copy_history.h"

namespace voxpile {

class AppDatabase;
class DxccManager;

struct ProgressHistory {
  QList<SessionSummaryTableData> sessions;
  CopyHistory copies;
};

// Reads the summaries and the contacts from the database and counts the copies on a worker
// thread, so the event loop stays free. `dxcc` is only read meanwhile (it is loaded at start-up and
// not changed after).
QCoro::Task<ProgressHistory> loadProgressHistory(AppDatabase& database, const DxccManager& dxcc);

// The sessions of one contest and one difficulty, in their order; an absent filter takes all.
QList<SessionSummaryTableData> filterSessions(const QList<SessionSummaryTableData>& sessions,
                                              const std::optional<QString>& contestId,
                                              const std::optional<QString>& difficultyId);

}  // namespace voxpile
