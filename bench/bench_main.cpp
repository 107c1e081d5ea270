#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

// Benchmarks run with a QApplication, on the offscreen platform unless told otherwise, so code
// that needs the event loop or draws widgets works as in the program without a display.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
