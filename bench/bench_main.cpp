#include <benchmark/benchmark.h>

#include <QCoreApplication>

// Benchmarks run with a QCoreApplication so code that needs the event loop works as in the program.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
