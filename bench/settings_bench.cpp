// A settings write must return within 20 microseconds: the disk write happens later, off the
// caller's path. The store holds a realistic load (every setting plus a long session history), so
// the figures include the cost of the in-memory table.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "logging/app_logger.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "support/discard_output.h"

namespace voxpile {
namespace {

constexpr double kMaxSetterMicroseconds = 20.0;

// A loaded store in a fresh directory holding every setting and 200 session reviews of 4 KB.
struct Fixture {
  Fixture() {
    store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
    QCoro::waitFor(store->load());
    AppSettings settings(*store);
    settings.setContestId(QStringLiteral("CQ-WW"));
    settings.setStationCallsign(QStringLiteral("K1ABC"));
    settings.setStationExchangeJson(QStringLiteral("CQ-WW"),
                                    QStringLiteral(R"({"values":{"zone":"5"}})"));
    settings.setAudioVolume(0.8);
    settings.setQuestionSeed(42);
    settings.setAudioSeed(7);
    for (const QString& action : AppSettings::keyBindingActionIds()) {
      settings.setKeyBinding(action, AppSettings::defaultKeyBinding(action));
    }
    QStringList history;
    for (int i = 0; i < 200; ++i) history.append(QString(4096, QChar(u'a' + i % 26)));
    settings.setSessionHistoryTexts(history);
    QCoro::waitFor(store->flush());
  }
  ~Fixture() {
    QCoro::waitFor(store->flush());
    store.reset();
    replaceLog(std::move(previousLog));
  }

  // Log lines are formatted as in the program and then dropped.
  std::unique_ptr<AppLogger> previousLog =
      replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  QTemporaryDir dir;
  std::unique_ptr<SettingsStore> store;
};

void checkLimit(benchmark::State& state, std::chrono::steady_clock::duration measured) {
  const double perCall = std::chrono::duration<double, std::micro>(measured).count() /
                         static_cast<double>(state.iterations());
  state.counters["us_per_write"] = perCall;
  if (perCall > kMaxSetterMicroseconds)
    state.SkipWithError("a settings write took more than 20 us");
}

// Writes in a burst: the save is already scheduled.
void BM_SettingsSetIntInBurst(benchmark::State& state) {
  Fixture fixture;
  AppSettings settings(*fixture.store);
  qint64 value = 0;
  std::chrono::steady_clock::duration measured{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    settings.setContestDuration(++value % 120);
    measured += std::chrono::steady_clock::now() - start;
  }
  checkLimit(state, measured);
}
BENCHMARK(BM_SettingsSetIntInBurst);

void BM_SettingsSetSessionHistoryInBurst(benchmark::State& state) {
  Fixture fixture;
  AppSettings settings(*fixture.store);
  QStringList history = settings.sessionHistoryTexts();
  std::chrono::steady_clock::duration measured{};
  for (auto _ : state) {
    history[0] = QString::number(state.iterations());
    const auto start = std::chrono::steady_clock::now();
    settings.setSessionHistoryTexts(history);
    measured += std::chrono::steady_clock::now() - start;
  }
  checkLimit(state, measured);
}
BENCHMARK(BM_SettingsSetSessionHistoryInBurst);

// The first write after a save: it schedules the next save.
void BM_SettingsSetFirstAfterSave(benchmark::State& state) {
  Fixture fixture;
  AppSettings settings(*fixture.store);
  qint64 value = 0;
  std::chrono::steady_clock::duration measured{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    settings.setAudioSeed(++value);
    measured += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    QCoro::waitFor(fixture.store->flush());
    state.ResumeTiming();
  }
  checkLimit(state, measured);
}
BENCHMARK(BM_SettingsSetFirstAfterSave)->Iterations(300);

// The costliest write: the first after a save while that save is still running on the worker,
// so the setter copies the table the worker holds and schedules the next save.
void BM_SettingsSetWhileSaving(benchmark::State& state) {
  Fixture fixture;
  AppSettings settings(*fixture.store);
  qint64 value = 0;
  std::chrono::steady_clock::duration measured{};
  for (auto _ : state) {
    state.PauseTiming();
    settings.setContestDuration(++value % 120);
    QCoro::Task<void> saving = fixture.store->flush();  // starts the save and returns
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    settings.setAudioSeed(value);
    measured += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    QCoro::waitFor(std::move(saving));
    state.ResumeTiming();
  }
  checkLimit(state, measured);
}
BENCHMARK(BM_SettingsSetWhileSaving)->Iterations(300);

}  // namespace
}  // namespace voxpile
