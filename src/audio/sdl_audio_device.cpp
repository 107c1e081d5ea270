// The sound card through SDL2: SDL's audio thread calls back for each buffer and we fill it from
// the mixer.
#include <SDL.h>

#include <algorithm>
#include <string>

#include "audio/audio_device.h"
#include "audio/mixer.h"

namespace voxpile {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 512;

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override { close(); }

  void open(Mixer& mixer) override {
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      throw AudioDeviceError("could not start SDL audio: " + std::string(SDL_GetError()));
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlAudioDevice::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    mixer_ = &mixer;
    // No changes allowed: SDL converts to the card's own format when it differs, so the callback
    // always sees 48 kHz stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      const std::string error = SDL_GetError();
      mixer_ = nullptr;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw AudioDeviceError("could not open the audio output: " + error);
    }
    bufferFrames_ = obtained.samples;
    SDL_PauseAudioDevice(device_, 0);
  }

  void close() override {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    // Waits for SDL's audio thread to finish: after this the mixer is not touched.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
    mixer_ = nullptr;
    bufferFrames_ = 0;
  }

  bool isOpen() const override { return device_ != 0; }
  int bufferFrames() const override { return bufferFrames_; }
  int sampleRate() const override { return device_ != 0 ? kRate : 0; }

 private:
  static void SDLCALL fill(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = length / static_cast<int>(sizeof(float) * kChannels);
    self->mixer_->render(out, frames, kChannels, kRate);
    // Voices add up; the card takes nothing beyond full scale.
    for (int i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  SDL_AudioDeviceID device_ = 0;
  Mixer* mixer_ = nullptr;
  int bufferFrames_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace voxpile
