// Answer drawing: one answer is drawn after every contact, from the full callsign pool. Target:
// at most 5 microseconds per answer in pile-up mode at advanced difficulty, after the first (which
// builds the list of remaining callsigns once).
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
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
#include "support/pool_bench.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

void BM_AnswerGeneratePileupAdvanced(benchmark::State& state, const char16_t* contestId) {
  PoolBench bench{QStringView(contestId)};
  if (!bench.ready(state)) return;
  const CallsignLoader& loader = bench.loader;
  const auto& type = bench.type;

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
}
BENCHMARK_CAPTURE(BM_AnswerGeneratePileupAdvanced, cq_wpx, u"CQ-WPX")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerGeneratePileupAdvanced, cq_ww_ssb, u"CQ-WW-SSB")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
