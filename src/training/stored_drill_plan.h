// The plan a drill session stored in its event log.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "training/drill_plan.h"

namespace voxpile {

class AppDatabase;

// The plan stored with the session `runId`; none for a session that stored none. Throws what
// the database throws, and RecordDecodeError for a plan that does not decode.
QCoro::Task<std::optional<DrillPlan>> storedDrillPlan(AppDatabase& database, QString runId);

}  // namespace voxpile
