// One transition of the run machine with one listener, across a whole contact.
#include <benchmark/benchmark.h>

#include "contest_run/state_machine/single_call/run_state_machine.h"
#include "logging/app_logger.h"
#include "support/discard_output.h"

namespace voxpile {
namespace {

void BM_RunMachineTransition(benchmark::State& state) {
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  int notified = 0;
  auto machine = initSingleCallRunStateMachine(
      std::make_shared<const WaitingSubmitCall>("K1ABC", "599 001", QStringList{}),
      [&](const SingleCallTransition&) { ++notified; });
  // WaitingSubmitCall -> HeAskForExchange -> WaitingSubmitMyExchange -> QsoEnd -> WaitingSubmitCall
  const std::shared_ptr<const SingleCallRunEvent> contact[] = {
      makeEvent<SubmitCall>("K1ABC"),
      makeEvent<SubmitHisExchange>(),
      makeEvent<SubmitMyExchange>("599 001", ""),
      makeEvent<NextCall>("K1ABC", "599 001", QStringList{}),
  };
  // The fourth event brings the machine back to its starting state, so the same four shared events
  // can be replayed in each iteration without building a new machine.
  for (auto _ : state) {
    for (const auto& event : contact) benchmark::DoNotOptimize(machine->transition(event));
  }
  state.SetItemsProcessed(state.iterations() * 4);
  // The rate flag divides the count by the elapsed time and the invert flag turns that into
  // seconds per transition: 1000 iterations in 2 ms are 4000 transitions, so 0.5 microseconds
  // each.
  state.counters["time_per_transition"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 4, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  replaceLog(std::move(previous));
  // The listener raises this count through a reference; at zero the timings would leave out the
  // cost of notifying, so the result is rejected.
  if (notified == 0) state.SkipWithError("listener never ran");
}
BENCHMARK(BM_RunMachineTransition);

}  // namespace
}  // namespace voxpile
