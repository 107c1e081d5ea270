// The sound card through SDL2: SDL's audio thread calls back for each buffer and we fill it from
// the mixer.
//
// SDL is loaded when the first device opens rather than with the program: it brings some twenty
// libraries of its own (sound servers, codecs, display back ends) that would otherwise all be
// loaded and bound before the window can appear.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "audio/audio_device.h"
#include "audio/mixer.h"

namespace voxpile {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 512;

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

// The SDL functions this device calls, from the library loaded once for the process (and never
// unloaded: its audio thread may outlive a device).
struct Sdl {
  decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
  decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
  decltype(&SDL_GetError) getError = nullptr;
  // Why the library could not be used, when it could not.
  std::string failure;
};

// Looks `name` up; the first one missing is the library's failure.
template <typename Fn>
void resolve(void* library, const char* name, Fn& function, std::string& failure) {
  function = reinterpret_cast<Fn>(dlsym(library, name));
  if (function == nullptr && failure.empty()) failure = std::string("no ") + name + " in SDL";
}

Sdl loadSdl() {
  Sdl sdl;
  void* library = dlopen(kSdlLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    sdl.failure = std::string("SDL is not installed: ") + (error != nullptr ? error : kSdlLibrary);
    return sdl;
  }
  resolve(library, "SDL_InitSubSystem", sdl.initSubSystem, sdl.failure);
  resolve(library, "SDL_QuitSubSystem", sdl.quitSubSystem, sdl.failure);
  resolve(library, "SDL_OpenAudioDevice", sdl.openAudioDevice, sdl.failure);
  resolve(library, "SDL_PauseAudioDevice", sdl.pauseAudioDevice, sdl.failure);
  resolve(library, "SDL_CloseAudioDevice", sdl.closeAudioDevice, sdl.failure);
  resolve(library, "SDL_GetError", sdl.getError, sdl.failure);
  return sdl;
}

// Loads SDL on first use (from any thread); throws AudioDeviceError when it cannot be used.
const Sdl& sdl() {
  static const Sdl loaded = loadSdl();
  if (!loaded.failure.empty()) throw AudioDeviceError("could not start SDL audio: " + loaded.failure);
  return loaded;
}

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override { close(); }

  void open(Mixer& mixer) override {
    close();
    const Sdl& sdl = voxpile::sdl();
    if (sdl.initSubSystem(SDL_INIT_AUDIO) != 0) {
      throw AudioDeviceError("could not start SDL audio: " + std::string(sdl.getError()));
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
    device_ = sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      const std::string error = sdl.getError();
      mixer_ = nullptr;
      sdl.quitSubSystem(SDL_INIT_AUDIO);
      throw AudioDeviceError("could not open the audio output: " + error);
    }
    bufferFrames_ = obtained.samples;
    sdl.pauseAudioDevice(device_, 0);
  }

  void close() override {
    if (device_ == 0) return;
    // Open, so SDL was loaded.
    const Sdl& sdl = voxpile::sdl();
    sdl.pauseAudioDevice(device_, 1);
    // Waits for SDL's audio thread to finish: after this the mixer is not touched.
    sdl.closeAudioDevice(device_);
    sdl.quitSubSystem(SDL_INIT_AUDIO);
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
