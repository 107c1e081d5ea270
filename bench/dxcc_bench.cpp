// DXCC: one lookup, and loading the prefix map from the built-in table or from the cache.
// Targets: a lookup at most 300 ns; a load from the built-in table into an empty cache at most
// 40 ms; a load from the cache at most 15 ms. The database is a real one on a temporary file.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "db/app_database.h"
#include "dxcc/dxcc_manager.h"
#include "logging/app_logger.h"
#include "support/discard_output.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// A database on its own file in `dir`, opened (schema made) before it is handed out.
std::unique_ptr<AppDatabase> openDatabase(const QTemporaryDir& dir, int number) {
  const QString path = dir.path() + u"/bench-%1.sqlite"_s.arg(number);
  auto database = std::make_unique<AppDatabase>([path]() -> QCoro::Task<DatabaseBootstrap> {
    DatabaseBootstrap bootstrap;
    bootstrap.databasePath = path;
    co_return bootstrap;
  });
  QCoro::waitFor(database->userVersion());
  return database;
}

void BM_DxccLookup(benchmark::State& state) {
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  QTemporaryDir dir;
  auto database = openDatabase(dir, 0);
  DxccManager manager(*database);
  QCoro::waitFor(manager.loadDxcc());
  // Typical calls: plain, long prefix, portable, fallback to a shorter prefix.
  const QStringList calls = {u"W1AW"_s,   u"JA1ABC"_s, u"DL/W1AW"_s,  u"VE3XYZ"_s,
                             u"2E0ABC"_s, u"UA9XX"_s,  u"VK2ABC/P"_s, u"9A1AA"_s};
  qsizetype next = 0;
  int known = 0;
  for (auto _ : state) {
    const int entity = manager.findCallsignDxccId(calls[next]);
    benchmark::DoNotOptimize(entity);
    known += entity > 0;
    next = (next + 1) % calls.size();
  }
  replaceLog(std::move(previous));
  if (known == 0) state.SkipWithError("no callsign was found");
}
BENCHMARK(BM_DxccLookup);

void BM_DxccLoadBundled(benchmark::State& state) {
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  QTemporaryDir dir;
  int number = 0;
  int found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto database = openDatabase(dir, ++number);  // an empty cache every time
    state.ResumeTiming();
    DxccManager manager(*database);
    QCoro::waitFor(manager.loadDxcc());
    found += manager.findCallsignDxccId(u"W1AW") == 291;
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  replaceLog(std::move(previous));
  if (found != number) state.SkipWithError("load did not fill the map");
}
BENCHMARK(BM_DxccLoadBundled)->Unit(benchmark::kMillisecond);

void BM_DxccLoadFromCache(benchmark::State& state) {
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  QTemporaryDir dir;
  auto database = openDatabase(dir, 0);
  DxccManager filler(*database);
  QCoro::waitFor(filler.loadDxcc());  // fills the cache
  int found = 0;
  int loads = 0;
  for (auto _ : state) {
    DxccManager manager(*database);
    QCoro::waitFor(manager.loadDxcc());
    found += manager.findCallsignDxccId(u"W1AW") == 291;
    ++loads;
  }
  replaceLog(std::move(previous));
  if (found != loads) state.SkipWithError("load did not fill the map");
}
BENCHMARK(BM_DxccLoadFromCache)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace voxpile
