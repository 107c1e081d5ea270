/*
 * Builds a million-contact history on the first request and hands the same object to later
 * callers. One database file is filled in bulk, copied, and both files are then opened through
 * AppDatabase, which creates the run index in each. A separate connection removes the index from
 * the copy again, so the two differ only in that. The result sits in a function-local static until
 * the application object shuts down.
 */
#include "support/qso_history.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>

#include "db/sqlite.h"
#include "logging/app_logger.h"
#include "support/discard_output.h"

namespace voxpile {
namespace {

constexpr int kRuns = 1000;
constexpr int kContactsPerRun = 1000;
QCoro::Task<DatabaseBootstrap> bootstrapAt(QString path) {
  co_return DatabaseBootstrap{std::nullopt, path, 0, std::nullopt, std::nullopt};
}

void fillHistory(const QString& path) {
  // Creates the schema as the program does, then bulk-loads without the index.
  {
    // Waiting for the version forces the database open; the temporary then closes it before the
    // direct connection below uses the file.
    QCoro::waitFor(AppDatabase([path] { return bootstrapAt(path); }).userVersion());
  }
  auto connection = sqlite::Connection::open(path, false);
  // With a rollback journal the committed rows are all in the main file, so the plain file copy
  // made later takes them along; a write-ahead log could keep some in a side file.
  connection.exec(QStringLiteral("PRAGMA journal_mode = DELETE; DROP INDEX qso_table_run_id_idx"));
  // One transaction around all the inserts avoids a commit to disk for each row.
  sqlite::Transaction transaction(connection);
  sqlite::Statement insert = connection.prepare(QStringLiteral(
      "INSERT INTO qso_table (utc_in_seconds, run_id, station_callsign, callsign, "
      "callsign_correct, exchange, exchange_correct) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
  const QString station = QStringLiteral("K1ABC");
  for (int run = 0; run < kRuns; ++run) {
    const QString runId = QStringLiteral("history-run-%1").arg(run, 4, 10, QLatin1Char('0'));
    for (int i = 0; i < kContactsPerRun; ++i) {
      const QString call = QStringLiteral("DL%1XY").arg(i % 10);
      const QString exchange = QStringLiteral("59 %1").arg(i % 40 + 1);
      // SQLite refuses new bindings on a statement that has run until it is reset.
      insert.reset();
      insert.bind(1, qint64{i} * 7)
          .bind(2, runId)
          .bind(3, station)
          .bind(4, call)
          .bind(5, call)
          .bind(6, exchange)
          .bind(7, exchange)
          .run();
    }
  }
  transaction.commit();
}

std::unique_ptr<QsoHistory>& historySlot() {
  static std::unique_ptr<QsoHistory> history;
  return history;
}

}  // namespace

std::unique_ptr<AppDatabase> openDatabaseAt(const QString& path) {
  return std::make_unique<AppDatabase>([path] { return bootstrapAt(path); });
}

QsoHistory& qsoHistory() {
  std::unique_ptr<QsoHistory>& slot = historySlot();
  if (slot) return *slot;
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  QElapsedTimer timer;
  timer.start();
  slot = std::make_unique<QsoHistory>();
  const QString indexedPath = slot->dir.filePath(QStringLiteral("indexed.sqlite"));
  const QString unindexedPath = slot->dir.filePath(QStringLiteral("unindexed.sqlite"));
  fillHistory(indexedPath);
  QFile::copy(indexedPath, unindexedPath);
  slot->indexed = openDatabaseAt(indexedPath);
  slot->unindexed = openDatabaseAt(unindexedPath);
  // Opening makes the index; the copy has it dropped again behind the database's back.
  QCoro::waitFor(slot->indexed->userVersion());
  // The opening must finish before the drop below, or it would create the index again afterwards.
  QCoro::waitFor(slot->unindexed->userVersion());
  {
    auto connection = sqlite::Connection::open(unindexedPath, false);
    connection.exec(QStringLiteral("DROP INDEX qso_table_run_id_idx"));
  }
  slot->buildSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  replaceLog(std::move(previous));
  // The databases close while the application object still exists.
  qAddPostRoutine([] { historySlot().reset(); });
  return *slot;
}

}  // namespace voxpile
