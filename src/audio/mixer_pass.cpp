/*
 * Sums the voices of one render into the output, in chunks of at most 1024 frames, and moves each
 * voice's position and fade along. The caller fills the copies and their count and calls prepare()
 * before mix(), which reads the shaping and filter set there. With shaping on, receiver voices
 * collect in their own buffer, so that they can be filtered and scaled before they join the direct
 * voices in the limiter. Voice and filter state carries over from chunk to chunk, so chunk borders
 * leave no gap in either.
 */
#include "audio/mixer_pass.h"

#include <algorithm>
#include <span>

namespace voxpile {

void MixerPass::prepare(const std::optional<MixerShaping>& shaping, int sampleRate) {
  if (shaping != shaping_) {
    shaping_ = shaping;
    receiverFilter_.reset();
  }
  if (shaping_ && sampleRate > 0 && shaping_->receiverFilter &&
      (!receiverFilter_ || receiverFilter_->sampleRate() != sampleRate)) {
    receiverFilter_.emplace(sampleRate);  // computes its coefficients; allocates nothing
  }
}

void MixerPass::mix(float* out, int frames, int channels, int sampleRate) {
  // At a rate of 0 no voice is advanced and the output is filled with silence.
  const bool shaped = shaping_.has_value() && sampleRate > 0;
  for (int done = 0; done < frames; done += kChunkFrames) {
    const int chunk = std::min(kChunkFrames, frames - done);
    float* scratch = scratch_.data();
    // Without shaping both buses share one buffer, and the sum goes out unfiltered and unlimited.
    float* received = shaped ? received_.data() : scratch;
    std::fill(scratch, scratch + chunk, 0.0f);
    if (shaped) std::fill(received, received + chunk, 0.0f);
    if (sampleRate > 0) {
      for (int i = 0; i < count; ++i) {
        MixerVoice& voice = copies[static_cast<std::size_t>(i)].voice;
        if (voice.ended) continue;
        mixVoice(voice, voice.bus == MixerBus::Receiver ? received : scratch, chunk, sampleRate);
      }
    }
    if (shaped) {
      const std::span<float> band(received, static_cast<std::size_t>(chunk));
      if (shaping_->receiverFilter && receiverFilter_) receiverFilter_->process(band);
      const auto gain = static_cast<float>(shaping_->receiverGain);
      for (int f = 0; f < chunk; ++f) {
        scratch[f] = SoftLimiter::apply(scratch[f] + received[f] * gain);
      }
    }
    float* target = out + static_cast<std::ptrdiff_t>(done) * channels;
    if (channels == 1) {
      std::copy(scratch, scratch + chunk, target);
    } else {
      for (int f = 0; f < chunk; ++f) {
        std::fill(target + static_cast<std::ptrdiff_t>(f) * channels,
                  target + static_cast<std::ptrdiff_t>(f + 1) * channels, scratch[f]);
      }
    }
  }
}

void MixerPass::mixVoice(MixerVoice& voice, float* out, int frames, int rate) {
  if (voice.length == 0) {
    voice.ended = true;
    return;
  }
  if (voice.phaseRate != rate) {
    // The phase counts in units of 1/rate of a clip sample, so it is rescaled to keep its place:
    // 12000 at 48000 Hz, a quarter sample, becomes 11025 at 44100 Hz.
    if (voice.phaseRate != 0) voice.phase = voice.phase * rate / voice.phaseRate;
    voice.phaseRate = rate;
  }
  if (voice.fading && voice.fadeRate != rate) {
    if (voice.fadeRate != 0) voice.fadeElapsed *= static_cast<double>(rate) / voice.fadeRate;
    voice.fadeRate = rate;
  }
  // Locals, so the compiler need not assume that writing `out` changes the voice.
  const float* const samples = voice.samples;
  const qint64 length = voice.length;
  const bool looping = voice.looping;
  const bool releasing = voice.releasing;
  const double secondsPerFrame = 1.0 / rate;
  const double fadeTotal = voice.fadeMs * rate / 1000.0;
  const double fadeFrom = voice.fadeFrom;
  const double fadeTarget = voice.fadeTarget;
  const double fadeSpan = fadeTarget - fadeFrom;
  qint64 index = voice.index;
  qint64 phase = voice.phase;
  bool fading = voice.fading;
  double fadeElapsed = voice.fadeElapsed;
  double volume = voice.volume;
  float gain = static_cast<float>(volume);
  bool ended = false;

  // The fade's volume after fadeElapsed frames; ends the fade once it is complete.
  const auto fadedVolume = [&] {
    // Also catches a fade of 0 ms, whose total of 0 frames must not reach the division below.
    if (fadeElapsed >= fadeTotal) {
      fading = false;
      return fadeTarget;
    }
    return fadeFrom + fadeSpan * (fadeElapsed / fadeTotal);
  };

  for (int f = 0; f < frames; ++f) {
    if (fading) {
      volume = fadedVolume();
      if (fading) {
        fadeElapsed += 1.0;
      } else if (releasing) {
        // The release has faded out, so the voice ends without adding this frame.
        ended = true;
        break;
      }
      gain = static_cast<float>(volume);
    }

    float value = samples[index];
    if (phase != 0) {
      // Between two samples the value is interpolated. After the last one a looping clip leans
      // towards its first sample, any other towards silence.
      const float next = index + 1 < length ? samples[index + 1] : looping ? samples[0] : 0.0f;
      value += (next - value) * static_cast<float>(static_cast<double>(phase) * secondsPerFrame);
    }
    out[f] += value * gain;

    phase += kMixerClipRate;
    // At 48000 Hz the index moves on every second frame. At 16000 Hz a step of 24000 moves it by
    // one and leaves 8000, and the next step moves it by two, hence the loop.
    while (phase >= rate) {
      phase -= rate;
      if (++index >= length) {
        // The index returns to 0 even when the clip is over, so it stays within the clip.
        index = 0;
        if (!looping) ended = true;
      }
    }
    if (ended) break;
  }

  // Worked out once more for the frame after this chunk, so that a fade completed by the last
  // frame is closed now and the stored volume is up to date.
  if (fading) {
    volume = fadedVolume();
    if (!fading && releasing) ended = true;
  }
  voice.index = index;
  voice.phase = phase;
  voice.fading = fading;
  voice.fadeElapsed = fadeElapsed;
  voice.volume = volume;
  voice.ended = ended;
}

}  // namespace voxpile
