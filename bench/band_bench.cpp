// The cost of sounding like a band: the receiver's band-pass runs on the audio thread for every
// frame, the per-station voice runs on the event loop for every transmission (a whole pile-up
// session's audio path is timed beside the other sessions, in session_bench.cpp).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/band_effects.h"
#include "audio/band_filters.h"
#include "audio/voice_transform.h"

namespace voxpile {
namespace {

// A voice-like second: a 120 Hz pulse train with a gliding pitch through two resonances.
std::vector<float> voiceSecond() {
  std::vector<float> out(24000);
  double phase = 0.0;
  double a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0;
  for (int i = 0; i < 24000; ++i) {
    const double f0 = 110.0 + 20.0 * std::sin(2.0 * std::numbers::pi * i / 24000.0);
    phase += f0 / 24000.0;
    const double pulse = phase >= 1.0 ? 1.0 : 0.0;
    if (phase >= 1.0) phase -= 1.0;
    const double wa = 2.0 * std::numbers::pi * 700.0 / 24000.0;
    const double wb = 2.0 * std::numbers::pi * 1200.0 / 24000.0;
    const double a = pulse + 2.0 * 0.97 * std::cos(wa) * a1 - 0.97 * 0.97 * a2;
    const double b = a + 2.0 * 0.95 * std::cos(wb) * b1 - 0.95 * 0.95 * b2;
    a2 = a1;
    a1 = a;
    b2 = b1;
    b1 = b;
    out[static_cast<std::size_t>(i)] = static_cast<float>(b * 0.01);
  }
  return out;
}

// Budget: 1 ms for one second of audio at the sound card's 48 kHz.
void BM_ReceiverFilterOneSecond(benchmark::State& state) {
  ReceiverFilter filter(48000);
  std::vector<float> block(512);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(std::sin(0.1 * i));
  for (auto _ : state) {
    for (int b = 0; b < 48000 / 512 + 1; ++b) {
      filter.process(block);
      benchmark::DoNotOptimize(block.data());
    }
  }
}
BENCHMARK(BM_ReceiverFilterOneSecond)->Unit(benchmark::kMicrosecond);

// Budget: 5 ms for one second of a caller's speech: its own voice, mistuning, fading and level.
void BM_BandStationOneSecond(benchmark::State& state) {
  const std::vector<float> voice = voiceSecond();
  QByteArray clip(24000 * 2, Qt::Uninitialized);
  for (int i = 0; i < 24000; ++i) {
    qToLittleEndian<qint16>(static_cast<qint16>(voice[std::size_t(i)] * 32767.0f), clip.data() + 2 * i);
  }
  BandEffects band(42, TrainingDifficulty::Advanced, BandConditions{});
  for (auto _ : state) benchmark::DoNotOptimize(band.receive(clip, QStringLiteral("JA1XYZ")));
}
BENCHMARK(BM_BandStationOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
