// An output that renders the mixer on the event loop as a Scheduler's clock advances, instead of a
// sound card pulling it in real time. Under ManualScheduler it plays in virtual time: a clip of two
// seconds ends two virtual seconds after it starts, within one buffer, exactly as on a card; under
// the system scheduler it renders offline at the real pace.
#pragma once

#include <functional>
#include <vector>

#include "audio/audio_device.h"
#include "common/scheduler.h"

namespace voxpile {

class ScheduledAudioDevice final : public AudioDevice {
 public:
  // Receives each rendered buffer: interleaved floats, `frames` frames of the device's channels,
  // and the scheduler time (ms) at which the buffer ends.
  using Sink = std::function<void(const float* samples, int frames, qint64 endMs)>;

  struct Options {
    // How often the clock is read and the elapsed frames rendered; a sound card pulling 512
    // frames at 48 kHz asks every 10.7 ms.
    qint64 periodMs = 10;
    // Native mixer format by default: no resampling, least work.
    int sampleRate = 24000;
    int channels = 1;
  };

  explicit ScheduledAudioDevice(Scheduler& scheduler) : ScheduledAudioDevice(scheduler, Options{}) {}
  ScheduledAudioDevice(Scheduler& scheduler, Options options);
  ~ScheduledAudioDevice() override;

  void open(Mixer& mixer) override;
  void close() override;
  bool isOpen() const override { return mixer_ != nullptr; }
  int bufferFrames() const override;
  int sampleRate() const override { return isOpen() ? options_.sampleRate : 0; }

  // Called with every buffer rendered from now on; none to drop the samples.
  void setSink(Sink sink) { sink_ = std::move(sink); }
  // Frames rendered since open().
  qint64 renderedFrames() const { return renderedFrames_; }
  // Renders everything due up to the scheduler's present time now, without waiting for the next
  // period.
  void renderDue();

 private:
  static int bufferFramesFor(const Options& options);

  Scheduler& scheduler_;
  const Options options_;
  Mixer* mixer_ = nullptr;
  TimerHandle timer_;
  qint64 openedAtMs_ = 0;
  qint64 renderedFrames_ = 0;
  std::vector<float> buffer_;
  Sink sink_;
};

}  // namespace voxpile
