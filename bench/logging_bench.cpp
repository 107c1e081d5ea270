// Logger costs: a line below the threshold must be close to free, and a formatted line with fields
// must stay cheap enough to log freely from the event loop.
#include <benchmark/benchmark.h>

#include <memory>

#include "logging/app_logger.h"
#include "support/discard_output.h"

namespace voxpile {
namespace {

// Budget: 50 ns.
void BM_LogDebugDroppedByThreshold(benchmark::State& state) {
  std::unique_ptr<AppLogger> previous = replaceLog(AppLogger::consoleOnly());
  for (auto _ : state) {
    log().debug(u"audio buffer refilled", u"audio.player");
  }
  replaceLog(std::move(previous));
}
BENCHMARK(BM_LogDebugDroppedByThreshold);

// Budget: 3 µs.
void BM_LogInfoWithTwoFields(benchmark::State& state) {
  std::unique_ptr<AppLogger> previous =
      replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  const QString call = QStringLiteral("DL1ABC");
  int serial = 0;
  for (auto _ : state) {
    log().info(u"contact logged", u"qso",
               {{QStringLiteral("call"), call}, {QStringLiteral("serial"), ++serial}});
  }
  replaceLog(std::move(previous));
}
BENCHMARK(BM_LogInfoWithTwoFields);

}  // namespace
}  // namespace voxpile
