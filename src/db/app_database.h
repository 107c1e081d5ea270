// The application database: contacts (QSOs), the sessions (runs) with the event log of each, and
// the DXCC prefix table,
// stored in one SQLite file (or in memory when no data folder is writable).
//
// One AppDatabase exists per program run. Its single connection lives on a dedicated worker thread
// and is opened on first use: the first query awaits the database location, opens the file there,
// creates or upgrades the schema and then runs; queries issued meanwhile wait for the same opening.
// Every query is a task awaited on the event loop; the worker hands back only plain results, and an
// SQLite failure is rethrown on the loop as DatabaseError.
//
// After every write the database emits tableChanged(table) on the loop; live queries (watch...)
// re-run on it.
//
// The AppDatabase must outlive every task it returned and every watch it handed out.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "common/run_once.h"
#include "db/database_location.h"
#include "db/qso_run_watch.h"
#include "db/sqlite.h"
#include "db/table_rows.h"

class QThreadPool;

namespace voxpile {

class AppDatabase : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSchemaVersion = 7;

  using Locate = std::function<QCoro::Task<DatabaseBootstrap>()>;

  // `locate` is awaited once, on first use; production passes ensureDatabaseReady. A bootstrap
  // without a databasePath gives an in-memory database.
  explicit AppDatabase(Locate locate, QObject* parent = nullptr);
  ~AppDatabase() override;
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // --- qso_table ---
  // Inserts `row` (its id is ignored) and returns the stored row with its new id, or nullopt when
  // no row was inserted.
  QCoro::Task<std::optional<QsoTableData>> insertQso(QsoTableData row);
  // The run's rows in id order.
  QCoro::Task<QList<QsoTableData>> qsosOfRun(QString runId);
  QCoro::Task<int> qsoCountOfRun(QString runId);
  // The run's rows by utcInSeconds, then id.
  QCoro::Task<QList<QsoTableData>> qsosOfRunByTime(QString runId);
  // A live query of the run's rows (id order): the watch emits rowsChanged once at start and again
  // after every write to qso_table, until it is cancelled or destroyed.
  std::unique_ptr<QsoRunWatch> watchQsosOfRun(const QString& runId);
  // Every contact ever logged, in id order, each with its session's contest, difficulty and start
  // (empty and absent where the session has no run row), read in one trip to the worker.
  QCoro::Task<QList<LoggedCopyRow>> loggedCopies();

  // --- event_log_table ---
  // Inserts all rows in one transaction (ids are ignored, createdAtUtc is set to now for all).
  QCoro::Task<void> insertEvents(QList<EventLogTableData> rows);
  // The run's rows in id order.
  QCoro::Task<QList<EventLogTableData>> eventsOfRun(QString runId);
  // The run's rows of the given event types whose elapsedMs lies in [fromMs, toMs], in id order.
  QCoro::Task<QList<EventLogTableData>> eventsOfRun(QString runId, QStringList eventTypes,
                                                    qint64 fromMs, qint64 toMs);
  // Deletes the rows of the given event types of every run but `keptRunIds`; the number deleted.
  QCoro::Task<int> deleteEventsOfOtherRuns(QStringList eventTypes, QStringList keptRunIds);

  // --- run_table ---
  // Stores the row of a session that starts; throws DatabaseError when the run id is stored already.
  QCoro::Task<void> insertRun(RunTableData row);
  // Marks the run as ended; true when a run that had not ended was found.
  QCoro::Task<bool> finishRun(QString runId, qint64 endedAtUtc, QString endReason);
  // The runs that started but never ended, oldest first.
  QCoro::Task<QList<RunTableData>> unfinishedRuns();
  QCoro::Task<std::optional<RunTableData>> runById(QString runId);

  // The runs that ended and have no row in session_summary_table, oldest first.
  QCoro::Task<QList<RunTableData>> endedRunsWithoutSummary();

  // --- session_summary_table ---
  // Stores the rows in one transaction; a row of a run that has a summary replaces it.
  QCoro::Task<void> putSessionSummaries(QList<SessionSummaryTableData> rows);
  // Every summary, oldest session first.
  QCoro::Task<QList<SessionSummaryTableData>> sessionSummaries();
  QCoro::Task<QList<QString>> summarizedRunIds();

  // --- prefix_table ---
  QCoro::Task<QList<PrefixTableData>> allPrefixRows();
  // Every row as allPrefixRows gives them, handed to `shape` on the database's own thread; only
  // what `shape` makes comes back to the event loop. For a reader that turns the rows into a
  // structure of its own: the rows then cost one trip to the event loop instead of two.
  template <typename T>
  QCoro::Task<T> readPrefixRows(std::function<T(QList<PrefixTableData>)> shape);
  // Replaces the whole table by `rows` (ids are ignored, fresh ids are given) in one transaction.
  // An empty list changes nothing.
  QCoro::Task<void> replacePrefixRows(QList<PrefixTableData> rows);

  // --- state ---
  // PRAGMA user_version of the open database.
  QCoro::Task<int> userVersion();
  // True when the database lives in memory because no file location was available.
  QCoro::Task<bool> isInMemory();

  // Blocks until the worker has no query running or waiting. For code that drives the event loop
  // by hand in virtual time (tests, benchmarks): a query's result then arrives on a known turn.
  void waitForWorkerIdle();
  bool isWorkerBusy() const;

 signals:
  // Emitted on the event loop after a write to `table` ("qso_table", "event_log_table",
  // "prefix_table", "run_table", "session_summary_table").
  void tableChanged(const QString& table);

 private:
  // Every prefix row in id order, handed to `sink` on the worker thread.
  QCoro::Task<void> passPrefixRows(std::function<void(QList<PrefixTableData>)> sink);
  // Opens the connection once; later callers wait for the first opening and share its outcome.
  QCoro::Task<void> ensureOpen();
  QCoro::Task<void> open();
  // Runs `work` with the connection on the worker thread; its exception is rethrown here.
  template <typename T>
  QCoro::Task<T> onWorker(std::function<T(sqlite::Connection&)> work);
  void announce(const QString& table);

  Locate locate_;
  std::unique_ptr<QThreadPool> worker_;
  // Created and used on the worker thread only.
  std::unique_ptr<sqlite::Connection> connection_;
  RunOnce<void> opening_;
  // Runs `job` on the worker thread: at once when the opening is queued there, else as soon as it
  // is, right behind it (the thread takes its jobs in order). Work asked for while the opening
  // still waits for the location so starts on the worker when the opening does, not on a later
  // turn of the event loop.
  void submit(std::function<void()> job);
  // The opening is queued (or could not be: the location failed): the jobs that waited go.
  void releaseWaitingJobs();

  // Event loop only.
  bool openingQueued_ = false;
  QList<std::function<void()>> waitingJobs_;
  bool inMemory_ = false;
};

template <typename T>
QCoro::Task<T> AppDatabase::readPrefixRows(std::function<T(QList<PrefixTableData>)> shape) {
  // Written on the worker thread, read here once the work has finished.
  auto made = std::make_shared<std::optional<T>>();
  QCoro::Task<void> reading =
      passPrefixRows([made, shape = std::move(shape)](QList<PrefixTableData> rows) {
        made->emplace(shape(std::move(rows)));
      });
  co_await std::move(reading);
  co_return std::move(**made);
}

}  // namespace voxpile
