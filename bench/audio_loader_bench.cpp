// Cost of speaking a callsign: every character's clip is read from the asset store, its WAV data is
// taken out on the worker pool, and the pieces are joined, one clip after another. A pile-up loads
// several callers at once before they speak, so one callsign may take only a few milliseconds.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QString>

#include "audio/audio_loader.h"
#include "common/asset_store.h"

namespace voxpile {
namespace {

// Budget: 3 ms per callsign, wall time (the work waits on the file reader and the worker pool).
void BM_AudioLoadCallsign(benchmark::State& state, const QString& accent, const QString& call) {
  if (AssetStore::root().isEmpty()) {
    state.SkipWithError("no assets directory beside the benchmark");
    return;
  }
  AudioLoader loader;
  const AudioPayload payload = CallsignPayload{call, PhonicType::Standard};
  qsizetype bytes = 0;
  for (auto _ : state) {
    QCoro::Task<QByteArray> loading = loader.loadAudio(accent, payload);
    const QByteArray pcm = QCoro::waitFor(std::move(loading));
    if (pcm.isEmpty()) {
      state.SkipWithError("a voice clip is missing");
      break;
    }
    bytes = pcm.size();
    benchmark::DoNotOptimize(pcm.constData());
  }
  state.counters["clip_ms"] = static_cast<double>(bytes) / 2.0 / 24.0;
}
BENCHMARK_CAPTURE(BM_AudioLoadCallsign, JP_JA1XYZ, QStringLiteral("JP"), QStringLiteral("JA1XYZ"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_AudioLoadCallsign, US_K1ABCD, QStringLiteral("US"), QStringLiteral("K1ABCD"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace voxpile
