#include "audio/scheduled_audio_device.h"

#include <algorithm>

#include "audio/mixer.h"

namespace voxpile {

ScheduledAudioDevice::ScheduledAudioDevice(Scheduler& scheduler, Options options)
    : scheduler_(scheduler), options_(options) {
  if (options_.periodMs <= 0 || options_.sampleRate <= 0 ||
      (options_.channels != 1 && options_.channels != 2)) {
    throw AudioDeviceError("scheduled audio device: unusable period, rate or channel count");
  }
  buffer_.resize(static_cast<std::size_t>(bufferFramesFor(options_) * options_.channels));
}

ScheduledAudioDevice::~ScheduledAudioDevice() { close(); }

int ScheduledAudioDevice::bufferFramesFor(const Options& options) {
  return static_cast<int>(std::max<qint64>(1, options.periodMs * options.sampleRate / 1000));
}

int ScheduledAudioDevice::bufferFrames() const {
  return isOpen() ? bufferFramesFor(options_) : 0;
}

void ScheduledAudioDevice::open(Mixer& mixer) {
  close();
  mixer_ = &mixer;
  openedAtMs_ = scheduler_.now();
  renderedFrames_ = 0;
  timer_ = scheduler_.periodic(options_.periodMs, [this] { renderDue(); });
}

void ScheduledAudioDevice::close() {
  timer_.cancel();
  mixer_ = nullptr;
}

void ScheduledAudioDevice::renderDue() {
  if (mixer_ == nullptr) return;
  const qint64 elapsedMs = scheduler_.now() - openedAtMs_;
  const qint64 dueFrames = elapsedMs * options_.sampleRate / 1000;
  const int chunk = bufferFramesFor(options_);
  while (renderedFrames_ < dueFrames) {
    const int frames = static_cast<int>(std::min<qint64>(chunk, dueFrames - renderedFrames_));
    mixer_->render(buffer_.data(), frames, options_.channels, options_.sampleRate);
    renderedFrames_ += frames;
    if (sink_) {
      sink_(buffer_.data(), frames,
            openedAtMs_ + renderedFrames_ * 1000 / options_.sampleRate);
    }
  }
}

}  // namespace voxpile
