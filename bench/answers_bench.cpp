// Answer drawing: one answer is drawn after every contact, from the full callsign pool. Target:
// at most 5 microseconds per answer in pile-up mode at advanced difficulty, after the first (which
// builds the list of remaining callsigns once).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QStringList>
#include <memory>
#include <optional>

#include "callsign/callsign_loader.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "dxcc/dxcc_manager.h"
#include "logging/app_logger.h"
#include "training/contest_answer_generator.h"
#include "common/session_random.h"
#include "support/committed_pool.h"
#include "support/discard_output.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

void BM_AnswerGeneratePileupAdvanced(benchmark::State& state, const char16_t* contestId) {
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  AppDatabase database([]() -> QCoro::Task<DatabaseBootstrap> { co_return DatabaseBootstrap{}; });
  DxccManager dxcc(database);
  QCoro::waitFor(dxcc.loadDxcc());
  const auto type = createContestType(ContestRegistry::byId(QStringView(contestId)), dxcc,
                                      u"DL1ABC"_s, StationExchangeConfig({{u"power"_s, u"100"_s}}));
  CallsignLoader loader;
  loader.callsigns() = committedPool();
  if (loader.callsigns().size() < 1000) {
    state.SkipWithError("the callsign pool could not be read");
    replaceLog(std::move(previous));
    return;
  }

  qint64 seed = 1;
  std::optional<SessionRandom> random;
  std::optional<ContestAnswerGenerator> generator;
  // A fresh session whose first answer (building the remaining list) is already drawn.
  const auto startSession = [&] {
    random.emplace(seed++);
    generator.emplace(loader, type, TrainingMode::Pileup, TrainingDifficulty::Advanced, *random);
    benchmark::DoNotOptimize(generator->generateAnswer());
  };
  startSession();
  qsizetype callers = 0;
  for (auto _ : state) {
    try {
      const ContestAnswer answer = generator->generateAnswer();
      callers += answer.pileupCallsigns().size();
      benchmark::DoNotOptimize(answer);
    } catch (const AnswerSourceExhausted&) {
      // The pool is used up after some 85,000 answers: start over, outside the timing.
      state.PauseTiming();
      startSession();
      state.ResumeTiming();
    }
  }
  state.counters["callers"] =
      benchmark::Counter(static_cast<double>(callers), benchmark::Counter::kAvgIterations);
  replaceLog(std::move(previous));
}
BENCHMARK_CAPTURE(BM_AnswerGeneratePileupAdvanced, cq_wpx, u"CQ-WPX")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerGeneratePileupAdvanced, cq_ww_ssb, u"CQ-WW-SSB")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
