// Sessions cut short: a session whose program was killed, lost its power or its display before the
// session stopped keeps its row, its contacts and the event log written so far, but never got a
// review. At the next start each such session with contacts gets one, built from what was stored,
// with the end reason "interrupted": it shows among the past sessions and replays up to where it
// stopped. Sessions without a contact are only marked as ended.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include "training/training_run_review.h"

namespace voxpile {

class AppDatabase;
class AppSettings;
class DxccManager;

// Reviews every session that started but never ended, oldest first, puts the reviews in the
// history (flushed to disk) and marks the sessions ended. A session whose review is in the history
// already (cut short between keeping its review and marking its end) is only marked ended.
// Returns the reviews added. Database failures propagate.
QCoro::Task<QList<TrainingRunReview>> reviewInterruptedSessions(AppDatabase& database,
                                                                AppSettings& settings,
                                                                const DxccManager& dxcc);

}  // namespace voxpile
