// The sound card through SDL2: SDL's audio thread calls back for each buffer and we fill it from
// the mixer. The microphone of the voice keyer goes through the same library.
//
// SDL is loaded when the first device opens rather than with the program: it brings some twenty
// libraries of its own (sound servers, codecs, display back ends) that would otherwise all be
// loaded and bound before the window can appear.
#include <SDL.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_capture.h"
#include "audio/audio_device.h"
#include "audio/mixer.h"
#include "common/run_time_library.h"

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
  decltype(&SDL_GetNumAudioDevices) getNumAudioDevices = nullptr;
  // Why the library could not be used, when it could not.
  std::string failure;
};

Sdl loadSdl() {
  Sdl sdl;
  RunTimeLibrary library(kSdlLibrary, "SDL");
  library.resolve("SDL_InitSubSystem", sdl.initSubSystem);
  library.resolve("SDL_QuitSubSystem", sdl.quitSubSystem);
  library.resolve("SDL_OpenAudioDevice", sdl.openAudioDevice);
  library.resolve("SDL_PauseAudioDevice", sdl.pauseAudioDevice);
  library.resolve("SDL_CloseAudioDevice", sdl.closeAudioDevice);
  library.resolve("SDL_GetError", sdl.getError);
  library.resolve("SDL_GetNumAudioDevices", sdl.getNumAudioDevices);
  sdl.failure = library.failure();
  return sdl;
}

// Loads SDL on first use (from any thread); throws AudioDeviceError when it cannot be used.
const Sdl& sdl() {
  static const Sdl loaded = loadSdl();
  if (!loaded.failure.empty()) throw AudioDeviceError("could not start SDL audio: " + loaded.failure);
  return loaded;
}

// Stops and closes an open device, waiting for SDL's audio thread to finish with it, and lets go
// of the audio subsystem it held.
void closeSdlDevice(SDL_AudioDeviceID device) {
  // Open, so SDL was loaded.
  const Sdl& sdl = voxpile::sdl();
  sdl.pauseAudioDevice(device, 1);
  sdl.closeAudioDevice(device);
  sdl.quitSubSystem(SDL_INIT_AUDIO);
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
    // After this the mixer is not touched.
    closeSdlDevice(device_);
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

// The microphone: SDL converts whatever the input gives to 24 kHz mono 16-bit; the callback
// copies into a buffer made before the device opens, so SDL's thread never allocates or waits.
class SdlAudioCapture final : public AudioCapture {
 public:
  ~SdlAudioCapture() override { close(); }

  void start(int maxMs) override {
    close();
    const Sdl* loaded = nullptr;
    try {
      loaded = &voxpile::sdl();
    } catch (const AudioDeviceError& error) {
      throw AudioCaptureError(AudioCaptureError::Reason::OpenFailed,
                              couldNotOpen(QString::fromStdString(error.what())));
    }
    const Sdl& sdl = *loaded;
    if (sdl.initSubSystem(SDL_INIT_AUDIO) != 0) {
      throw AudioCaptureError(AudioCaptureError::Reason::OpenFailed,
                              couldNotOpen(QString::fromUtf8(sdl.getError())));
    }
    // -1: the driver cannot list its inputs, so the default one is tried.
    if (sdl.getNumAudioDevices(1) == 0) {
      sdl.quitSubSystem(SDL_INIT_AUDIO);
      throw AudioCaptureError(AudioCaptureError::Reason::NoMicrophone,
                              QStringLiteral("No microphone was found. Connect one and try "
                                             "again; until then the generated messages are sent."));
    }
    maxMs_ = std::max(0, maxMs);
    samples_.assign(static_cast<std::size_t>(maxMs_) * kCaptureRate / 1000, 0);
    count_.store(0);
    level_.store(0.0f);
    SDL_AudioSpec wanted{};
    wanted.freq = kCaptureRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kCaptureBufferFrames;
    wanted.callback = &SdlAudioCapture::take;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = sdl.openAudioDevice(nullptr, 1, &wanted, &obtained, 0);
    if (device_ == 0) {
      const QString error = QString::fromUtf8(sdl.getError());
      sdl.quitSubSystem(SDL_INIT_AUDIO);
      if (isRefusal(error)) {
        throw AudioCaptureError(
            AudioCaptureError::Reason::PermissionDenied,
            QStringLiteral("Voxpile was not allowed to use the microphone. Allow microphone "
                           "access in your system's settings; until then the generated messages "
                           "are sent."));
      }
      throw AudioCaptureError(AudioCaptureError::Reason::OpenFailed, couldNotOpen(error));
    }
    sdl.pauseAudioDevice(device_, 0);
  }

  QByteArray stop() override {
    if (device_ == 0) return {};
    close();
    const std::size_t count = count_.load();
    QByteArray pcm(static_cast<qsizetype>(count * sizeof(qint16)), Qt::Uninitialized);
    std::memcpy(pcm.data(), samples_.data(), count * sizeof(qint16));
    return pcm;
  }

  bool isCapturing() const override { return device_ != 0; }
  float level() const override { return level_.load(std::memory_order_relaxed); }
  int capturedMs() const override {
    return static_cast<int>(count_.load(std::memory_order_relaxed) * 1000 / kCaptureRate);
  }

 private:
  static constexpr int kCaptureRate = 24000;
  static constexpr int kCaptureBufferFrames = 512;

  static QString couldNotOpen(const QString& why) {
    return QStringLiteral("The microphone could not be opened (%1). The generated messages are "
                          "sent instead.")
        .arg(why.isEmpty() ? QStringLiteral("no reason given") : why);
  }

  // How sound servers word a refused microphone.
  static bool isRefusal(const QString& error) {
    return error.contains(u"ermission") || error.contains(u"denied", Qt::CaseInsensitive) ||
           error.contains(u"not allowed", Qt::CaseInsensitive);
  }

  void close() {
    if (device_ == 0) return;
    // After this the buffer is not touched.
    closeSdlDevice(device_);
    device_ = 0;
  }

  static void SDLCALL take(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioCapture*>(userdata);
    const auto* in = reinterpret_cast<const qint16*>(stream);
    const std::size_t frames = static_cast<std::size_t>(length) / sizeof(qint16);
    int peak = 0;
    for (std::size_t i = 0; i < frames; ++i) peak = std::max(peak, std::abs(int(in[i])));
    self->level_.store(static_cast<float>(peak) / 32768.0f, std::memory_order_relaxed);
    const std::size_t count = self->count_.load(std::memory_order_relaxed);
    const std::size_t room = self->samples_.size() - count;
    const std::size_t taken = std::min(room, frames);
    std::memcpy(self->samples_.data() + count, in, taken * sizeof(qint16));
    self->count_.store(count + taken, std::memory_order_release);
  }

  SDL_AudioDeviceID device_ = 0;
  std::vector<qint16> samples_;
  std::atomic<std::size_t> count_{0};
  std::atomic<float> level_{0.0f};
};

}  // namespace

std::unique_ptr<AudioDevice> makeSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

std::unique_ptr<AudioCapture> makeSdlAudioCapture() { return std::make_unique<SdlAudioCapture>(); }

}  // namespace voxpile
