// Drawing a drill's callers from the full callsign pool. The first answer picks the callers out of
// the pool (every callsign's drilled characters weighed, the accent of each that holds one looked
// up): it runs while the session starts, so a target of at most 100 ms. Every later answer is one
// weighted draw over what is left: at most 1 ms.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "callsign/callsign_loader.h"
#include "common/session_random.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "dxcc/dxcc_accent.h"
#include "dxcc/dxcc_manager.h"
#include "logging/app_logger.h"
#include "support/pool_bench.h"
#include "training/drill_answer_generator.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// A drill of M heard as N and dropped 7s, with Japanese and Russian callers.
const DrillPlan& benchPlan() {
  static const DrillPlan plan({{{u'M', u'N'}, 12, 60}, {{u'7', QChar()}, 5, 90}},
                              {u"JP"_s, u"RU"_s}, TrainingDifficulty::Standard);
  return plan;
}

void BM_DrillAnswers(benchmark::State& state, bool firstOnly) {
  PoolBench bench(u"CQ-WPX");
  if (!bench.ready(state)) return;
  const DxccManager& dxcc = bench.dxcc;
  const auto accentOf = [&dxcc](const QString& callsign) {
    return obtainAccentByDxccId(dxcc.findCallsignDxccId(callsign));
  };

  qint64 seed = 1;
  std::optional<SessionRandom> random;
  std::optional<DrillAnswerGenerator> generator;
  const auto startSession = [&] {
    random.emplace(seed++);
    generator.emplace(bench.loader, bench.type, benchPlan(), accentOf, *random);
  };
  startSession();
  benchmark::DoNotOptimize(generator->generateAnswer());
  // Every caller the plan leaves in the pool.
  const double callers = double(generator->candidates().size() + 1);
  for (auto _ : state) {
    if (firstOnly) {
      state.PauseTiming();
      startSession();
      state.ResumeTiming();
    }
    try {
      benchmark::DoNotOptimize(generator->generateAnswer());
    } catch (const AnswerSourceExhausted&) {
      state.PauseTiming();
      startSession();
      benchmark::DoNotOptimize(generator->generateAnswer());
      state.ResumeTiming();
    }
  }
  state.counters["callers"] = callers;
}
BENCHMARK_CAPTURE(BM_DrillAnswers, first, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrillAnswers, next, false)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
