#pragma once

#include <benchmark/benchmark.h>

#include "logging/app_logger.h"

namespace voxpile {

// A log output that formats nothing further and keeps nothing: benchmarks install it so their
// figures include building each line but no terminal or file.
class DiscardOutput final : public LogOutput {
 public:
  void output(const LogOutputEvent& event) override { benchmark::DoNotOptimize(event.lines); }
};

}  // namespace voxpile
