// The database work of logging one contact (insert it, read the run's rows, count them) with a
// million contacts of earlier runs in qso_table, with and without the run_id index.
//
// The fixture (1000 runs of 1000 contacts) is built once per process in a temp folder and copied to
// a second file whose index is dropped after opening; both are used through AppDatabase, so the
// figures include the hop to the database thread.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "db/app_database.h"
#include "db/sqlite.h"
#include "logging/app_logger.h"
#include "support/discard_output.h"

namespace voxpile {
namespace {

constexpr int kRuns = 1000;
constexpr int kContactsPerRun = 1000;
// Each benchmark run logs into fresh runs of this many contacts, like a long session.
constexpr int kBenchRunLength = 200;

QCoro::Task<DatabaseBootstrap> bootstrapAt(QString path) {
  co_return DatabaseBootstrap{std::nullopt, path, 0, std::nullopt, std::nullopt};
}

void fillHistory(const QString& path) {
  // Creates the schema as the program does, then bulk-loads without the index.
  {
    QCoro::waitFor(AppDatabase([path] { return bootstrapAt(path); }).userVersion());
  }
  auto connection = sqlite::Connection::open(path, false);
  connection.exec(QStringLiteral("PRAGMA journal_mode = DELETE; DROP INDEX qso_table_run_id_idx"));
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

struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<AppDatabase> indexed;
  std::unique_ptr<AppDatabase> unindexed;
  double buildSeconds = 0;
  int nextRun = 0;
};

std::unique_ptr<Fixture>& fixtureSlot() {
  static std::unique_ptr<Fixture> fixture;
  return fixture;
}

Fixture& fixture() {
  std::unique_ptr<Fixture>& slot = fixtureSlot();
  if (slot) return *slot;
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  QElapsedTimer timer;
  timer.start();
  slot = std::make_unique<Fixture>();
  const QString indexedPath = slot->dir.filePath(QStringLiteral("indexed.sqlite"));
  const QString unindexedPath = slot->dir.filePath(QStringLiteral("unindexed.sqlite"));
  fillHistory(indexedPath);
  QFile::copy(indexedPath, unindexedPath);
  slot->indexed = std::make_unique<AppDatabase>([indexedPath] { return bootstrapAt(indexedPath); });
  slot->unindexed =
      std::make_unique<AppDatabase>([unindexedPath] { return bootstrapAt(unindexedPath); });
  // Opening makes the index; the copy has it dropped again behind the database's back.
  QCoro::waitFor(slot->indexed->userVersion());
  QCoro::waitFor(slot->unindexed->userVersion());
  {
    auto connection = sqlite::Connection::open(unindexedPath, false);
    connection.exec(QStringLiteral("DROP INDEX qso_table_run_id_idx"));
  }
  slot->buildSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  replaceLog(std::move(previous));
  // The databases close while the application object still exists.
  qAddPostRoutine([] { fixtureSlot().reset(); });
  return *slot;
}

// One contact's database work; returns the run's count so nothing is optimized away.
int logContact(AppDatabase& db, int contact, int& nextRun) {
  if (contact % kBenchRunLength == 0) ++nextRun;
  const QString runId = QStringLiteral("bench-run-%1").arg(nextRun);
  QsoTableData row;
  row.utcInSeconds = contact;
  row.runId = runId;
  row.stationCallsign = QStringLiteral("K1ABC");
  row.callsign = QStringLiteral("JA1AA");
  row.callsignCorrect = QStringLiteral("JA1AA");
  row.exchange = QStringLiteral("59 25");
  row.exchangeCorrect = QStringLiteral("59 25");
  benchmark::DoNotOptimize(QCoro::waitFor(db.insertQso(row)));
  benchmark::DoNotOptimize(QCoro::waitFor(db.qsosOfRun(runId)));
  return QCoro::waitFor(db.qsoCountOfRun(runId));
}

// Mean milliseconds of `count` contacts logged into `db`.
double meanContactMs(AppDatabase& db, int count, int& nextRun) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(logContact(db, i, nextRun));
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;
  return elapsed.count() / count;
}

void reportMs(benchmark::State& state, const char* name, double ms) {
  state.counters[name] = benchmark::Counter(ms);
}

void BM_DbLogContact(benchmark::State& state) {
  Fixture& f = fixture();
  int contact = 0;
  for (auto _ : state) benchmark::DoNotOptimize(logContact(*f.indexed, contact++, f.nextRun));
  state.SetItemsProcessed(state.iterations());
  state.counters["fixture_build_s"] = f.buildSeconds;
}
BENCHMARK(BM_DbLogContact)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same work on the copy without the index, and the speed-up the index gives, measured in the
// same run: every iteration logs a few contacts into each database.
void BM_DbLogContactIndexSpeedup(benchmark::State& state) {
  Fixture& f = fixture();
  constexpr int kIndexedPerIteration = 50;
  double indexedMs = 0;
  double unindexedMs = 0;
  for (auto _ : state) {
    indexedMs += meanContactMs(*f.indexed, kIndexedPerIteration, f.nextRun);
    unindexedMs += meanContactMs(*f.unindexed, 1, f.nextRun);
  }
  const auto iterations = static_cast<double>(state.iterations());
  reportMs(state, "indexed_ms", indexedMs / iterations);
  reportMs(state, "unindexed_ms", unindexedMs / iterations);
  state.counters["speedup"] = unindexedMs / indexedMs;
}
BENCHMARK(BM_DbLogContactIndexSpeedup)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace voxpile
