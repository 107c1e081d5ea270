// Voice shaping cost: every calling station's clip is reshaped before it is played, so one second
// of speech must take a small fraction of a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "audio/voice_transform.h"

namespace voxpile {
namespace {

constexpr int kRate = 24000;

// One second of speech-like audio: a glottal-pulse train gliding from 105 to 135 Hz through three
// formant resonators, with two 80 ms bursts of hiss standing in for fricatives and a pause.
std::vector<float> speechLikeSecond() {
  constexpr double kFormants[][2] = {{650.0, 90.0}, {1250.0, 110.0}, {2500.0, 160.0}};
  std::vector<double> voice(kRate, 0.0);
  double phase = 0.0;
  double previous = 0.0;
  for (int i = 0; i < kRate; ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += (120.0 + 15.0 * std::sin(2.0 * std::numbers::pi * 1.5 * t)) / kRate;
    phase -= std::floor(phase);
    const double flow =
        phase < 0.4 ? 0.5 * (1.0 - std::cos(std::numbers::pi * phase / 0.4))
                    : (phase < 0.56 ? std::cos(std::numbers::pi * (phase - 0.4) / 0.32) : 0.0);
    const bool voiced = (t > 0.05 && t < 0.40) || (t > 0.52 && t < 0.85);
    voice[i] = voiced ? flow - previous : 0.0;
    previous = flow;
  }
  for (const auto& formant : kFormants) {
    const double r = std::exp(-std::numbers::pi * formant[1] / kRate);
    const double a1 = 2.0 * r * std::cos(2.0 * std::numbers::pi * formant[0] / kRate);
    double y1 = 0.0;
    double y2 = 0.0;
    for (double& s : voice) {
      const double y = (1.0 - r) * s + a1 * y1 - r * r * y2;
      y2 = y1;
      y1 = y;
      s = y;
    }
  }
  double peak = 0.0;
  for (const double s : voice) peak = std::max(peak, std::abs(s));
  std::vector<float> clip(kRate);
  std::uint32_t state = 1;
  for (int i = 0; i < kRate; ++i) {
    state = state * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / kRate;
    const bool hiss = (t > 0.42 && t < 0.50) || (t > 0.88 && t < 0.96);
    const double noise = hiss ? 0.1 * (static_cast<double>(state >> 8) / (1 << 24) - 0.5) : 0.0;
    clip[i] = static_cast<float>(0.5 * voice[i] / peak + noise);
  }
  return clip;
}

// Budget: 5 ms for one second of audio.
void BM_VoiceTransformOneSecond(benchmark::State& state) {
  const std::vector<float> clip = speechLikeSecond();
  const VoiceShape shape{1.15, 0.92, 0.9};
  for (auto _ : state) {
    benchmark::DoNotOptimize(transformVoice(clip, shape));
  }
}
BENCHMARK(BM_VoiceTransformOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace voxpile
