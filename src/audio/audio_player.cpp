#include "audio/audio_player.h"

#include <QString>
#include <exception>

#include "audio/noise_bed.h"
#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {

namespace {

constexpr QStringView kCategory = u"audio.player";
constexpr qint64 kDuckMs = 30;
constexpr qint64 kReleaseMs = 350;
constexpr double kCallerBedShare = 0.45;

// Logs an engine error the player goes on without.
void warnIgnored(QStringView message, std::exception_ptr error) {
  const ErrorInfo info = describeException(error);
  log().warn(message, kCategory, {}, info.text, info.stackTrace);
}

// Stops (when asked) and frees a clip in the engine; the player does not wait for it, and the
// engine's errors change nothing for it any more: they are only logged.
QCoro::Task<void> retireSegment(std::unique_ptr<AudioSegment> segment, bool stopVoice) {
  if (stopVoice) {
    try {
      QCoro::Task<void> stopping = segment->stop();
      co_await stopping;
    } catch (...) {
      warnIgnored(u"failed to stop audio segment", std::current_exception());
    }
  }
  try {
    QCoro::Task<void> disposing = segment->dispose();
    co_await disposing;
  } catch (...) {
    warnIgnored(u"failed to free audio segment", std::current_exception());
  }
  // The segment may be the sender of the signal that is being handled right now.
  segment.release()->deleteLater();
}

// Stops the noise bed; a failure is logged and the player goes on.
QCoro::Task<void> stopBedLoggingErrors(QCoro::Task<void> task) {
  try {
    co_await task;
  } catch (...) {
    warnIgnored(u"failed to stop noise bed", std::current_exception());
  }
}

}  // namespace

qint64 AudioPlayer::defaultEstimateDuration(qsizetype byteCount) {
  return static_cast<qint64>(byteCount / 2) * 1'000'000 / 24'000;
}

AudioPlayer::AudioPlayer(std::shared_ptr<AudioEngine> engine, Scheduler& scheduler, QObject* parent)
    : QObject(parent), engine_(std::move(engine)), scheduler_(scheduler) {}

AudioPlayer::~AudioPlayer() {
  *alive_ = false;
  if (active_) {
    ActiveSegment active = std::move(*active_);
    active_.reset();
    active.watchdog.cancel();
    QObject::disconnect(active.finishedSubscription);
  }
}

void AudioPlayer::addAudioData(const QByteArray& clip, AddAudioOptions options) {
  if (stopped_ || clip.isEmpty()) return;
  ensureNoiseBed();
  if (options.isResetCurrentStream) reset();
  QByteArray queued = clip;
  // Effects run when a clip is queued, so fading and noise advance in queueing order.
  if (!options.isMyAudio && effects_) queued = effects_->apply(clip);
  pending_.push_back(PendingSegment{std::move(queued), options.isMyAudio});
  pump();
}

void AudioPlayer::pump() {
  ensureNoiseBed();
  // A clip that cannot start is dropped and the next one is tried, so nothing waits behind it.
  while (!stopped_ && !active_ && !pending_.empty()) {
    PendingSegment next = std::move(pending_.front());
    pending_.pop_front();
    startSegment(std::move(next));
  }
}

void AudioPlayer::startSegment(PendingSegment pending) {
  if (!engine_->isInitialized()) {
    log().warn(u"audio engine not initialized, dropping segment", kCategory);
    return;
  }
  std::unique_ptr<AudioSegment> segment;
  try {
    segment = engine_->createSegment(pending.clip);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to queue audio segment", kCategory, {}, info.text, info.stackTrace);
    return;
  }
  const qint64 generation = ++generation_;
  AudioSegment* raw = segment.get();
  active_ = ActiveSegment{std::move(segment), {}, {}};
  duckBedFor(pending.isMyAudio);
  active_->finishedSubscription = QObject::connect(
      raw, &AudioSegment::finished, this, [this, generation] { onSegmentFinished(generation); });
  const qint64 estimateUs = estimateDuration_(pending.clip.size());
  const qint64 watchdogMs = (estimateUs + 999) / 1000 + watchdogSlackMs_;
  active_->watchdog =
      scheduler_.singleShot(watchdogMs, [this, generation] { onSegmentFinished(generation); });
  try {
    raw->start();
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to play audio segment", kCategory, {}, info.text, info.stackTrace);
    onSegmentFinished(generation);
    return;
  }
  if (!raw->hasVoice()) {
    log().warn(u"audio voice could not be allocated, skipping segment", kCategory);
    onSegmentFinished(generation);
  }
}

void AudioPlayer::onSegmentFinished(qint64 generation) {
  if (generation != generation_) return;
  if (active_) {
    ActiveSegment finished = std::move(*active_);
    active_.reset();
    disposeActive(std::move(finished), false);
  }
  pump();
  if (!active_) releaseBed();
}

void AudioPlayer::disposeActive(ActiveSegment active, bool stopVoice) {
  active.watchdog.cancel();
  QObject::disconnect(active.finishedSubscription);
  fireAndForget(retireSegment(std::move(active.segment), stopVoice), kCategory.toString());
}

void AudioPlayer::reset() {
  ++generation_;
  pending_.clear();
  if (active_) {
    ActiveSegment cut = std::move(*active_);
    active_.reset();
    disposeActive(std::move(cut), true);
  }
  if (!stopped_) releaseBed();
}

void AudioPlayer::duckBedFor(bool isMyAudio) {
  if (!profile_) return;
  const double volume = isMyAudio ? 0.0 : kCallerBedShare * profile_->noiseBedVolume();
  engine_->fadeNoiseBedVolume(kDuckMs, volume);
}

void AudioPlayer::releaseBed() {
  if (!profile_) return;
  engine_->fadeNoiseBedVolume(kReleaseMs, profile_->noiseBedVolume());
}

void AudioPlayer::ensureNoiseBed() {
  if (noiseBedPending_ && !noiseBedStarting_ && engine_->isInitialized()) {
    fireAndForget(startNoiseBed(), kCategory.toString());
  }
}

QCoro::Task<void> AudioPlayer::startNoiseBed() {
  if (!noiseBedPcm_ || !profile_) {
    noiseBedPending_ = false;
    co_return;
  }
  const std::weak_ptr<bool> alive = alive_;
  const std::shared_ptr<AudioEngine> engine = engine_;
  noiseBedStarting_ = true;
  QCoro::Task<bool> starting = engine->startNoiseBed(*noiseBedPcm_, profile_->noiseBedVolume());
  const bool started = co_await starting;
  if (alive.expired() || !*alive.lock()) co_return;
  noiseBedStarting_ = false;
  // A success clears the wish; a failure is tried again with the next clip or pump.
  if (noiseBedPending_) noiseBedPending_ = !started;
}

void AudioPlayer::stopBedIgnoringErrors() {
  fireAndForget(stopBedLoggingErrors(engine_->stopNoiseBed()), kCategory.toString());
}

void AudioPlayer::setTrainingProfile(std::optional<AudioTrainingProfile> profile) {
  profile_ = profile;
  if (profile) {
    effects_.emplace(*profile);
    noiseBedPcm_ = generateNoiseBedPcm(profile->audioSeed(), profile->crashRate());
  } else {
    effects_.reset();
    noiseBedPcm_.reset();
  }
  if (stopped_) {
    noiseBedPending_ = false;
  } else if (!profile) {
    noiseBedPending_ = false;
    stopBedIgnoringErrors();
  } else {
    noiseBedPending_ = true;
    ensureNoiseBed();
  }
}

QCoro::Task<void> AudioPlayer::startPlay() {
  // Reset while still stopped, so the bed is not released on the way.
  reset();
  stopped_ = false;
  if (profile_) {
    noiseBedPending_ = true;
    ensureNoiseBed();
  }
  co_return;
}

void AudioPlayer::stopPlay() {
  reset();
  stopped_ = true;
  noiseBedPending_ = false;
  stopBedIgnoringErrors();
}

}  // namespace voxpile
