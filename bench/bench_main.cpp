#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

// Benchmarks run with an application object so code that needs the event loop (and the session
// benchmarks' entry area) works as in the program; without a display it draws offscreen.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
