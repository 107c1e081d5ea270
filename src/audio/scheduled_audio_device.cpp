#include "audio/scheduled_audio_device.h"

#include <algorithm>

#include "audio/mixer.h"

namespace voxpile {

ScheduledAudioDevice::ScheduledAudioDevice(Scheduler& scheduler, Options options)
    : scheduler_(scheduler), options_(options) {
  if (options_.periodMs < 0 || options_.sampleRate <= 0 || options_.bufferFrames <= 0 ||
      (options_.channels != 1 && options_.channels != 2)) {
    throw AudioDeviceError("scheduled audio device: unusable period, rate, buffer or channels");
  }
  buffer_.resize(static_cast<std::size_t>(options_.bufferFrames * options_.channels));
}

ScheduledAudioDevice::~ScheduledAudioDevice() { close(); }

void ScheduledAudioDevice::open(Mixer& mixer) {
  close();
  mixer_ = &mixer;
  openedAtMs_ = scheduler_.now();
  renderedFrames_ = 0;
  // A change is about to be made: what was due before it is rendered first. What the change
  // starts is looked at once it has been made, still at the same moment.
  changeSubscription_ = QObject::connect(&mixer, &Mixer::aboutToChange, [this] {
    renderDue();
    if (!planTimer_.isActive()) {
      planTimer_ = scheduler_.singleShot(0, [this] { renderAndPlan(); });
    }
  });
  if (options_.periodMs > 0) {
    periodTimer_ = scheduler_.periodic(options_.periodMs, [this] { renderAndPlan(); });
  }
}

void ScheduledAudioDevice::close() {
  QObject::disconnect(changeSubscription_);
  periodTimer_.cancel();
  wakeTimer_.cancel();
  planTimer_.cancel();
  wakeAtMs_ = -1;
  mixer_ = nullptr;
}

void ScheduledAudioDevice::renderDue() {
  if (mixer_ == nullptr) return;
  const qint64 dueFrames = (scheduler_.now() - openedAtMs_) * options_.sampleRate / 1000;
  while (renderedFrames_ < dueFrames) {
    int size = options_.bufferFrames;
    if (!options_.bufferPattern.empty()) {
      size = std::clamp(options_.bufferPattern[nextPattern_++ % options_.bufferPattern.size()], 1,
                        options_.bufferFrames);
    }
    const int frames = static_cast<int>(std::min<qint64>(size, dueFrames - renderedFrames_));
    mixer_->render(buffer_.data(), frames, options_.channels, options_.sampleRate);
    renderedFrames_ += frames;
    if (sink_) {
      sink_(buffer_.data(), frames, openedAtMs_ + renderedFrames_ * 1000 / options_.sampleRate);
    }
  }
}

void ScheduledAudioDevice::renderAndPlan() {
  renderDue();
  planWake();
}

void ScheduledAudioDevice::planWake() {
  if (mixer_ == nullptr) return;
  const qint64 frames = mixer_->framesUntilNextEnd(options_.sampleRate);
  if (frames < 0) {
    wakeTimer_.cancel();
    wakeAtMs_ = -1;
    return;
  }
  // The end lies `frames` past what has been rendered; wake at the first millisecond by which
  // the clock has made them due.
  const qint64 endFrame = renderedFrames_ + frames;
  const qint64 wakeAt =
      openedAtMs_ + (endFrame * 1000 + options_.sampleRate - 1) / options_.sampleRate;
  if (wakeTimer_.isActive() && wakeAt == wakeAtMs_) return;
  wakeTimer_.cancel();
  wakeAtMs_ = wakeAt;
  wakeTimer_ = scheduler_.singleShot(std::max<qint64>(0, wakeAt - scheduler_.now()),
                                     [this] { renderAndPlan(); });
}

}  // namespace voxpile
