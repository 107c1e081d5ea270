// The mixer renders on the audio thread for every buffer the card asks for; 10 ms of output must
// cost a tiny part of those 10 ms.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/mixer.h"
#include "audio/noise_bed.h"

namespace voxpile {
namespace {

// A voice-like clip: a warbling tone at half scale.
QByteArray toneClip(int samples) {
  QByteArray pcm(samples * 2, Qt::Uninitialized);
  for (int i = 0; i < samples; ++i) {
    const double t = i / 24000.0;
    const double v =
        16000.0 * std::sin(2.0 * std::numbers::pi * 700.0 * t) * (0.6 + 0.4 * std::sin(7.0 * t));
    qToLittleEndian<qint16>(static_cast<qint16>(v), pcm.data() + 2 * i);
  }
  return pcm;
}

// Budget: 20 us of CPU for 10 ms (480 frames) at 48 kHz stereo, with the looping noise bed under
// a caller's clip, as during a session. The clip starts again when it has played out, so every
// iteration mixes both voices.
void BM_MixerRender10ms(benchmark::State& state) {
  Mixer mixer;
  const MixerSoundHandle bed = mixer.createSound(generateNoiseBedPcm(7, 0.3));
  const MixerSoundHandle clip = mixer.createSound(toneClip(24000 * 3));
  const MixerVoiceHandle bedVoice = mixer.play(bed, 0.3, true);
  MixerVoiceHandle voice = mixer.play(clip, 1.0, false);
  const bool fading = state.range(0) != 0;
  std::vector<float> out(480 * 2);
  qint64 renders = 0;
  for (auto _ : state) {
    if (fading && renders++ % 20 == 0) {
      mixer.fadeVolume(bedVoice, renders % 40 == 1 ? 0.1 : 0.3, 100);
    }
    mixer.render(out.data(), 480, 2, 48000);
    benchmark::DoNotOptimize(out.data());
    if (!mixer.isVoiceActive(voice)) {
      state.PauseTiming();
      voice = mixer.play(clip, 1.0, false);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_MixerRender10ms)->ArgName("bedFading")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
