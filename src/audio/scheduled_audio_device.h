// An output that renders the mixer on the event loop as a Scheduler's clock advances, instead of a
// sound card pulling it in real time. Under ManualScheduler it plays in virtual time: a clip of two
// seconds ends two virtual seconds after it starts, exactly as on a card; under the system
// scheduler it renders offline at the real pace.
//
// Rendering follows the clock: before every change to the mixer (a voice started, stopped or
// faded, a sound freed) the frames due until now are rendered, so a change takes effect at the
// sample of the moment it was made; and the device wakes when the first playing clip is due to
// end, so its end is announced at that moment. In between nothing is rendered unless a period is
// set, which makes a virtual hour of a looping noise bed cost only the samples themselves.
#pragma once

#include <QMetaObject>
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
    // 0: render only when the mixer changes or a clip ends. Otherwise also every periodMs, the
    // way a card pulling 512 frames at 48 kHz asks every 10.7 ms, for a sink that wants a steady
    // stream.
    qint64 periodMs = 0;
    // The mixer's own format by default: no resampling. A low rate (1000 Hz: one frame a
    // millisecond) keeps every clip's timing and costs least when nobody listens to the samples.
    int sampleRate = 24000;
    int channels = 1;
    // Frames handed to the sink at most at once.
    int bufferFrames = 256;
    // Sizes of successive renders, taken in turn (each at most bufferFrames), the way a card's
    // callback may ask for buffers of changing sizes; empty: bufferFrames each.
    std::vector<int> bufferPattern{};
  };

  explicit ScheduledAudioDevice(Scheduler& scheduler) : ScheduledAudioDevice(scheduler, Options{}) {}
  ScheduledAudioDevice(Scheduler& scheduler, Options options);
  ~ScheduledAudioDevice() override;

  void open(Mixer& mixer) override;
  void close() override;
  bool isOpen() const override { return mixer_ != nullptr; }
  int bufferFrames() const override { return isOpen() ? options_.bufferFrames : 0; }
  int sampleRate() const override { return isOpen() ? options_.sampleRate : 0; }

  // Called with every buffer rendered from now on; none to drop the samples.
  void setSink(Sink sink) { sink_ = std::move(sink); }
  // Frames rendered since open().
  qint64 renderedFrames() const { return renderedFrames_; }
  // Renders everything due up to the scheduler's present time.
  void renderDue();

 private:
  // Renders what is due and sets the wake-up for the next clip end.
  void renderAndPlan();
  void planWake();

  Scheduler& scheduler_;
  const Options options_;
  Mixer* mixer_ = nullptr;
  QMetaObject::Connection changeSubscription_;
  TimerHandle periodTimer_;
  TimerHandle wakeTimer_;
  TimerHandle planTimer_;
  qint64 wakeAtMs_ = -1;
  qint64 openedAtMs_ = 0;
  qint64 renderedFrames_ = 0;
  std::size_t nextPattern_ = 0;
  std::vector<float> buffer_;
  Sink sink_;
};

}  // namespace voxpile
