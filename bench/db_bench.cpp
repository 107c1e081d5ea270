// The database work of logging one contact (insert it, read the run's rows, count them) with a
// million contacts of earlier runs in qso_table, with and without the run_id index. Both databases
// are used through AppDatabase, so the figures include the hop to the database thread.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <chrono>

#include "db/app_database.h"
#include "support/qso_history.h"

namespace voxpile {
namespace {

// Each benchmark run logs into fresh runs of this many contacts, like a long session.
constexpr int kBenchRunLength = 200;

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
  QsoHistory& f = qsoHistory();
  int contact = 0;
  for (auto _ : state) benchmark::DoNotOptimize(logContact(*f.indexed, contact++, f.nextRun));
  state.SetItemsProcessed(state.iterations());
  state.counters["fixture_build_s"] = f.buildSeconds;
}
BENCHMARK(BM_DbLogContact)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same work on the copy without the index, and the speed-up the index gives, measured in the
// same run: every iteration logs a few contacts into each database.
void BM_DbLogContactIndexSpeedup(benchmark::State& state) {
  QsoHistory& f = qsoHistory();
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
