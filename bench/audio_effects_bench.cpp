// Audio effect costs: the noise bed is built once at session start, while the effect chain and the
// pile-up mix run on the event loop for every caller's clip and must stay far below a frame.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <cmath>
#include <numbers>

#include "audio/audio_training_effects.h"
#include "audio/noise_bed.h"
#include "audio/pileup_mixer.h"
#include "training/audio_training_profile.h"
#include "training/training_difficulty.h"

namespace voxpile {
namespace {

// A voice-like test clip: a warbling tone at half scale.
QByteArray toneClip(int samples, double frequency) {
  QByteArray pcm(samples * 2, Qt::Uninitialized);
  for (int i = 0; i < samples; ++i) {
    const double t = i / 24000.0;
    const double v = 16000.0 * std::sin(2.0 * std::numbers::pi * frequency * t) *
                     (0.6 + 0.4 * std::sin(7.0 * t));
    qToLittleEndian<qint16>(static_cast<qint16>(v), pcm.data() + 2 * i);
  }
  return pcm;
}

// Budget: 10 ms.
void BM_AudioNoiseBed(benchmark::State& state) {
  qint64 seed = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(generateNoiseBedPcm(seed++, 0.7));
  }
}
BENCHMARK(BM_AudioNoiseBed)->Unit(benchmark::kMillisecond);

// Budget: 1 ms for one second of audio at the advanced difficulty.
void BM_AudioEffectsApplyAdvancedOneSecond(benchmark::State& state) {
  AudioTrainingEffects effects(
      AudioTrainingProfile::fromDifficulty(42, TrainingDifficulty::Advanced, 1.0));
  const QByteArray clip = toneClip(24000, 700.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(effects.apply(clip));
  }
}
BENCHMARK(BM_AudioEffectsApplyAdvancedOneSecond)->Unit(benchmark::kMicrosecond);

// Leaves the upper halves of all sixteen 256-bit registers non-zero, as a vectorised routine that
// returns without VZEROUPPER would.
void dirtyUpperRegisterState() {
#if defined(__x86_64__)
  asm volatile(
      "vpcmpeqd %%ymm0, %%ymm0, %%ymm0\n"
      "vmovdqa %%ymm0, %%ymm1\n vmovdqa %%ymm0, %%ymm2\n vmovdqa %%ymm0, %%ymm3\n"
      "vmovdqa %%ymm0, %%ymm4\n vmovdqa %%ymm0, %%ymm5\n vmovdqa %%ymm0, %%ymm6\n"
      "vmovdqa %%ymm0, %%ymm7\n vmovdqa %%ymm0, %%ymm8\n vmovdqa %%ymm0, %%ymm9\n"
      "vmovdqa %%ymm0, %%ymm10\n vmovdqa %%ymm0, %%ymm11\n vmovdqa %%ymm0, %%ymm12\n"
      "vmovdqa %%ymm0, %%ymm13\n vmovdqa %%ymm0, %%ymm14\n vmovdqa %%ymm0, %%ymm15\n" ::
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
            "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

// The same work entered with a dirty upper register state: the effects must run at their own
// speed whatever vector code ran before them in the session.
void BM_AudioEffectsApplyAfterVectorCode(benchmark::State& state) {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("avx")) {
    state.SkipWithError("the processor has no 256-bit registers");
    return;
  }
#else
  state.SkipWithError("only on x86-64");
  return;
#endif
  AudioTrainingEffects effects(
      AudioTrainingProfile::fromDifficulty(42, TrainingDifficulty::Advanced, 1.0));
  const QByteArray clip = toneClip(24000, 700.0);
  for (auto _ : state) {
    dirtyUpperRegisterState();
    benchmark::DoNotOptimize(effects.apply(clip));
  }
}
BENCHMARK(BM_AudioEffectsApplyAfterVectorCode)->Unit(benchmark::kMicrosecond);

// Budget: 0.5 ms for three callers of 1.5 s each.
void BM_AudioMixPileupThreeCallers(benchmark::State& state) {
  const QByteArray first = toneClip(36000, 600.0);
  const QList<QByteArray> others{toneClip(36000, 800.0), toneClip(36000, 1100.0)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(mixPileup(first, others, 3600));
  }
}
BENCHMARK(BM_AudioMixPileupThreeCallers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
