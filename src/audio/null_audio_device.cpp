// An output with no sound card: a thread pulls the mixer at the pace a card would and drops the
// samples, so voices play out and end on time.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/audio_device.h"
#include "audio/mixer.h"

namespace voxpile {

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 512;
// Behind by more than this (the machine was suspended, say), the output starts afresh from now
// instead of rendering the missed time in a burst.
constexpr std::chrono::milliseconds kMaxLag{200};

class NullAudioDevice final : public AudioDevice {
 public:
  ~NullAudioDevice() override { close(); }

  void open(Mixer& mixer) override {
    close();
    stopping_ = false;
    mixer_ = &mixer;
    thread_ = std::thread([this] { run(); });
  }

  void close() override {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    mixer_ = nullptr;
  }

  bool isOpen() const override { return thread_.joinable(); }
  int bufferFrames() const override { return isOpen() ? kBufferFrames : 0; }
  int sampleRate() const override { return isOpen() ? kRate : 0; }

 private:
  void run() {
    using Clock = std::chrono::steady_clock;
    std::vector<float> buffer(static_cast<std::size_t>(kBufferFrames * kChannels));
    Clock::time_point start = Clock::now();
    qint64 buffers = 0;
    std::unique_lock guard(lock_);
    while (!stopping_) {
      guard.unlock();
      mixer_->render(buffer.data(), kBufferFrames, kChannels, kRate);
      guard.lock();
      ++buffers;
      // Deadlines count from the start, so rounding never accumulates into drift.
      const auto due =
          start + std::chrono::nanoseconds(buffers * kBufferFrames * 1'000'000'000LL / kRate);
      const auto now = Clock::now();
      if (now - due > kMaxLag) {
        start = now;
        buffers = 0;
        continue;
      }
      wake_.wait_until(guard, due, [this] { return stopping_; });
    }
  }

  Mixer* mixer_ = nullptr;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> makeNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

}  // namespace voxpile
