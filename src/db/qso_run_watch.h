// A live query of one run's QSOs, made by AppDatabase::watchQsosOfRun.
//
// rowsChanged fires on the event loop once with the rows at start and again after every write to
// qso_table. Writes that arrive while a query runs are folded into one more query, so the last
// delivery always reflects the last write. Nothing is delivered after cancel() or destruction.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "db/table_rows.h"

namespace voxpile {

class AppDatabase;

class QsoRunWatch : public QObject {
  Q_OBJECT

 public:
  QsoRunWatch(AppDatabase& database, QString runId, QObject* parent = nullptr);
  ~QsoRunWatch() override;

  const QString& runId() const { return runId_; }
  // Stops deliveries; safe to call more than once.
  void cancel();
  bool isCancelled() const;

 signals:
  void rowsChanged(const QList<voxpile::QsoTableData>& rows);
  // A query failed; the watch keeps going and tries again on the next write.
  void failed(const QString& error);

 private:
  struct State;
  void onTableChanged(const QString& table);
  void refresh();
  static QCoro::Task<void> runQueries(AppDatabase* database, QString runId,
                                      std::shared_ptr<State> state);

  AppDatabase& database_;
  QString runId_;
  std::shared_ptr<State> state_;
};

}  // namespace voxpile
