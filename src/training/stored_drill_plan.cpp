/*
 * Looks through a session's event log and decodes the first drill plan entry it meets.
 */
#include "training/stored_drill_plan.h"

#include <QList>
#include <utility>

#include "db/app_database.h"

namespace voxpile {

QCoro::Task<std::optional<DrillPlan>> storedDrillPlan(AppDatabase& database, QString runId) {
  QCoro::Task<QList<EventLogTableData>> reading = database.eventsOfRun(runId);
  const QList<EventLogTableData> events = co_await std::move(reading);
  for (const EventLogTableData& event : events) {
    // Later plan entries are not looked at, even when the first one fails to decode.
    if (event.eventType == DrillPlan::kEventType) co_return DrillPlan::decode(event.payload);
  }
  co_return std::nullopt;
}

}  // namespace voxpile
