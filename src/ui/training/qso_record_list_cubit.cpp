/*
 * Gathers the log rows of one run from two sources: a live database query and the contacts
 * reported as not stored. Each source updates its own list, then both are merged and the result is
 * announced. A new run id replaces the query and forgets the unstored contacts of the run before.
 */
#include "ui/training/qso_record_list_cubit.h"

#include "contest_run/contest_manager.h"
#include "db/app_database.h"
#include "logging/app_logger.h"

namespace voxpile {

QsoRecordListCubit::QsoRecordListCubit(AppDatabase& database, ContestManager& manager,
                                       QObject* parent)
    : QObject(parent), database_(database) {
  connect(&manager, &ContestManager::contestRunIdStream, this, &QsoRecordListCubit::onRunId);
  connect(&manager, &ContestManager::unstoredContactStream, this,
          &QsoRecordListCubit::onUnstoredContact);
}

QsoRecordListCubit::~QsoRecordListCubit() = default;

void QsoRecordListCubit::onRunId(const QString& runId) {
  if (runId.isEmpty()) return;
  // The old run's query goes before the new one starts, so none of its rows can come after.
  watch_.reset();
  runId_ = runId;
  unstored_.clear();
  watch_ = database_.watchQsosOfRun(runId);
  connect(watch_.get(), &QsoRunWatch::rowsChanged, this, &QsoRecordListCubit::onQsosUpdate);
  connect(watch_.get(), &QsoRunWatch::failed, this, [runId](const QString& error) {
    log().warn(u"Reading the QSO log failed; it is read again after the next contact", u"ui",
               {{QStringLiteral("runId"), runId}}, error);
  });
}

void QsoRecordListCubit::onQsosUpdate(const QList<QsoTableData>& rows) {
  stored_ = qsoResultsFromRecords(rows);
  publish();
}

void QsoRecordListCubit::onUnstoredContact(const QsoTableData& row) {
  // Before the first run id arrives runId_ is empty, so a contact that names a run is ignored then
  // too.
  if (row.runId != runId_) return;
  unstored_.append(unstoredQsoResult(row));
  publish();
}

void QsoRecordListCubit::publish() {
  // Merged afresh from both lists, so unstored contacts survive when a query answer replaces the
  // stored rows.
  state_ = withUnstoredResults(stored_, unstored_);
  emit changed(state_);
}

}  // namespace voxpile
