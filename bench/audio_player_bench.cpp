// How fast the operator hears himself: from handing the player his clip to its first sample
// leaving the mixer. The player's work runs on the event loop; then the clip waits at most for the
// device's next buffer, so the budget is that work plus one buffer of 512 frames at 48 kHz.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <vector>

#include "audio/audio_player.h"
#include "audio/mixer_audio_engine.h"
#include "audio/pcm_samples.h"
#include "common/manual_scheduler.h"
#include "training/audio_training_profile.h"

namespace voxpile {
namespace {

constexpr int kDeviceFrames = 512;
constexpr int kDeviceRate = 48000;

void BM_AudioOperatorClipLatency(benchmark::State& state) {
  auto engine = std::make_shared<MixerAudioEngine>();
  engine->initialize();
  ManualScheduler scheduler;
  AudioPlayer player(engine, scheduler);
  player.setTrainingProfile(AudioTrainingProfile::fromDifficulty(9, TrainingDifficulty::Advanced));
  QCoro::waitFor(player.startPlay());
  QElapsedTimer waited;
  waited.start();
  while (engine->bedVoice() == 0 && waited.elapsed() < 10000) {
    QCoreApplication::processEvents();
    QThread::usleep(200);
  }
  if (engine->bedVoice() == 0) {
    state.SkipWithError("the noise bed did not start");
    return;
  }

  // One second of the operator's voice at a steady level, so its first sample is easy to find.
  QByteArray clip(48000, Qt::Uninitialized);
  for (int i = 0; i < 24000; ++i) setPcmSample(clip.data(), i, 12000);
  std::vector<float> buffer(static_cast<size_t>(kDeviceFrames) * 2);
  const auto firstBufferHoldsTheClip = [&] {
    // The bed fades out over 30 ms, so at the first frame it is still at most its full volume.
    return buffer[0] > 12000 / 32768.0f - 0.56f && buffer[0] > 0.0f;
  };

  bool heardAtOnce = true;
  std::chrono::nanoseconds work{0};
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    player.addAudioData(clip, {.isMyAudio = true, .isResetCurrentStream = true});
    engine->mixer().render(buffer.data(), kDeviceFrames, 2, kDeviceRate);
    benchmark::DoNotOptimize(buffer.data());
    work += std::chrono::steady_clock::now() - begin;
    state.PauseTiming();
    heardAtOnce = heardAtOnce && firstBufferHoldsTheClip();
    QCoreApplication::processEvents();  // frees the clips that were cut off
    state.ResumeTiming();
  }
  if (!heardAtOnce) state.SkipWithError("the clip was not in the first buffer after it was queued");
  const double bufferMs = 1000.0 * kDeviceFrames / kDeviceRate;
  state.counters["device_buffer_ms"] = bufferMs;
  // Latency at worst: the player's work and the first render, plus a wait of one whole buffer.
  const double workMs = std::chrono::duration<double, std::milli>(work).count() /
                        static_cast<double>(state.iterations());
  state.counters["worst_latency_ms"] = workMs + bufferMs;
  player.stopPlay();
}
BENCHMARK(BM_AudioOperatorClipLatency)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
