// The rows of the QSO log: the contacts of the latest run, straight from the database.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "db/table_rows.h"
#include "ui/training/qso_result.h"

namespace voxpile {

class AppDatabase;
class ContestManager;
class QsoRunWatch;

// State: the judged rows of the latest run, in logging order, with the contacts the log could not
// store marked among them; empty before the first session.
// Each session start moves the live query to the new run (its first answer, no rows, empties the
// log); the query of a stopped session stays open, so its contacts stay shown.
class QsoRecordListCubit : public QObject {
  Q_OBJECT

 public:
  QsoRecordListCubit(AppDatabase& database, ContestManager& manager, QObject* parent = nullptr);
  ~QsoRecordListCubit() override;

  const QList<QsoResult>& state() const { return state_; }

 signals:
  void changed(const QList<voxpile::QsoResult>& state);

 private:
  void onRunId(const QString& runId);
  void onQsosUpdate(const QList<QsoTableData>& rows);
  void onUnstoredContact(const QsoTableData& row);
  void publish();

  AppDatabase& database_;
  QList<QsoResult> state_;
  QString runId_;
  QList<QsoResult> stored_;
  // Contacts of this run the log could not store; kept here so they stay in view.
  QList<QsoResult> unstored_;
  std::unique_ptr<QsoRunWatch> watch_;
};

}  // namespace voxpile
