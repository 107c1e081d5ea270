/*
 * Plays queued clips one at a time through the audio engine over a looping noise bed. Clips are
 * processed as they arrive, wait in pending_, and pump() starts the next one whenever active_ is
 * empty. A clip's end arrives by the segment's signal or by the watchdog; both lead to
 * onSegmentFinished(), which pumps again. generation_ numbers the clips so that a late callback
 * for an old one is ignored. With a profile set, either band_ or effects_ does the processing, not
 * both. The player begins stopped and drops clips until startPlay() is called.
 */
#include "audio/audio_player.h"

#include <QString>
#include <exception>

#include "audio/listen_recorder.h"
#include "audio/noise_bed.h"
#include "audio/pcm_samples.h"
#include "audio/pileup_mixer.h"
#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {

namespace {

constexpr QStringView kCategory = u"audio.player";
// Fade times in milliseconds: the bed gives way quickly when a clip starts and swells back slowly
// afterwards.
constexpr qint64 kDuckMs = 30;
constexpr qint64 kReleaseMs = 350;
// Share of the profile's bed volume left under a caller's clip: a bed at 0.2 drops to 0.09.
constexpr double kCallerBedShare = 0.45;
constexpr qint64 kBedFadeInMs = 60;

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
  // Has its own try block, so a segment whose stop failed is still freed.
  try {
    QCoro::Task<void> disposing = segment->dispose();
    co_await disposing;
  } catch (...) {
    warnIgnored(u"failed to free audio segment", std::current_exception());
  }
  // The segment may be the sender of the signal that is being handled right now.
  segment.release()->deleteLater();
}

// The callsigns of the stations calling, those that have one.
QStringList callsignsOf(const QList<CallerClip>& callers) {
  QStringList callsigns;
  for (const CallerClip& caller : callers) {
    if (!caller.callsign.isEmpty() && !caller.clip.isEmpty()) callsigns.append(caller.callsign);
  }
  return callsigns;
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
  // Two bytes make a sample, so 48000 bytes are 24000 samples and give 1,000,000 µs. An odd last
  // byte is ignored. Multiplying before dividing keeps the fraction of a second.
  return static_cast<qint64>(byteCount / 2) * 1'000'000 / 24'000;
}

AudioPlayer::AudioPlayer(std::shared_ptr<AudioEngine> engine, Scheduler& scheduler, QObject* parent)
    : QObject(parent), engine_(std::move(engine)), scheduler_(scheduler) {}

// Clearing the flag tells a startNoiseBed() still waiting on the engine not to touch the player's
// members when it resumes.
AudioPlayer::~AudioPlayer() {
  *alive_ = false;
  if (active_) {
    ActiveSegment active = std::move(*active_);
    active_.reset();
    // The watchdog's callback holds a bare pointer to this player, so it must not fire after
    // destruction.
    active.watchdog.cancel();
    QObject::disconnect(active.finishedSubscription);
  }
}

void AudioPlayer::addAudioData(const QByteArray& clip, AddAudioOptions options) {
  if (stopped_ || clip.isEmpty()) return;
  if (band_) {
    if (options.isMyAudio) {
      queue(band_->transmit(clip), true, options.isResetCurrentStream);
    } else {
      // The empty callsign takes the clip through the station path, while callsignsOf() leaves it
      // out of the names given to the recorder.
      addStationAudio({CallerClip{clip, QString()}}, options);
    }
    return;
  }
  // Effects run when a clip is queued, so fading and noise advance in queueing order.
  queue(!options.isMyAudio && effects_ ? effects_->apply(clip) : clip, options.isMyAudio,
        options.isResetCurrentStream);
}

void AudioPlayer::addStationAudio(const QList<CallerClip>& callers, AddAudioOptions options) {
  if (stopped_ || callers.isEmpty()) return;
  if (!band_) {
    // Plain: the first caller at full level, the others behind it at the difficulty's stagger.
    QList<QByteArray> others;
    for (qsizetype i = 1; i < callers.size(); ++i) others.append(callers[i].clip);
    const int stagger = profile_ ? profile_->pileupStagger() : 0;
    const QByteArray mixed = mixPileup(callers.first().clip, others, stagger);
    if (mixed.isEmpty()) return;
    queue(effects_ ? effects_->apply(mixed) : mixed, false, options.isResetCurrentStream,
          callsignsOf(callers));
    return;
  }
  const ReceivedClip received = band_->receive(callers);
  if (received.pcm.isEmpty()) return;
  ensureNoiseBed();
  // The reset has to come before withReplyDelay(), which looks at the queue and the active clip.
  // If it cuts off the operator's transmission, that counts as ended now and the station waits its
  // full delay. queue() is then told not to reset again.
  if (options.isResetCurrentStream) reset();
  queue(withReplyDelay(received.pcm, received.replyDelayMs), false, false, callsignsOf(callers));
}

void AudioPlayer::queue(QByteArray processed, bool isMyAudio, bool resetFirst,
                        QStringList callers) {
  ensureNoiseBed();
  if (resetFirst) reset();
  pending_.push_back(PendingSegment{std::move(processed), isMyAudio, std::move(callers)});
  pump();
}

QByteArray AudioPlayer::withReplyDelay(const QByteArray& pcm, int replyDelayMs) const {
  // Whatever will sound last before this reply decides the delay: the tail of the queue, else the
  // active clip. After the operator's own transmission the full delay applies, and after another
  // station none.
  qint64 delayMs = 0;
  if (!pending_.empty()) {
    if (pending_.back().isMyAudio) delayMs = replyDelayMs;
  } else if (active_) {
    if (active_->isMyAudio) delayMs = replyDelayMs;
  } else if (myAudioEndedAtMs_ >= 0) {
    // With nothing playing, the time already passed counts: a 400 ms delay, 150 ms after the
    // operator ended, leaves 250 ms. A longer pause gives zero, not a negative length.
    delayMs = std::max<qint64>(0, replyDelayMs - (scheduler_.now() - myAudioEndedAtMs_));
  }
  if (delayMs == 0) return pcm;
  // 250 ms become 6000 samples, or 12000 zero bytes.
  const qsizetype silence = delayMs * 24;  // samples at 24 kHz
  QByteArray out(silence * 2, '\0');
  out.append(pcm);
  return out;
}

void AudioPlayer::noteMyAudioEnded(const ActiveSegment& segment) {
  if (segment.isMyAudio) myAudioEndedAtMs_ = scheduler_.now();
}

void AudioPlayer::pump() {
  ensureNoiseBed();
  // A clip that cannot start is dropped and the next one is tried, so nothing waits behind it.
  while (!stopped_ && !active_ && !pending_.empty()) {
    PendingSegment next = std::move(pending_.front());
    pending_.pop_front();
    // Returns with active_ still empty if the clip could not start, which keeps the loop going.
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
    const MixerBus bus = pending.isMyAudio ? MixerBus::Direct : MixerBus::Receiver;
    if (ListenRecorder* recorder = engine_->listenRecorder()) recorder->noteCallers(pending.callers);
    segment = engine_->createSegment(pending.clip, bus);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to queue audio segment", kCategory, {}, info.text, info.stackTrace);
    return;
  }
  // Both callbacks below carry this number, so neither can end a later clip.
  const qint64 generation = ++generation_;
  AudioSegment* raw = segment.get();
  active_ = ActiveSegment{std::move(segment), {}, {}, pending.isMyAudio};
  duckBedFor(pending.isMyAudio);
  // Connected before start(), so an end signalled during the start is not missed.
  active_->finishedSubscription = QObject::connect(
      raw, &AudioSegment::finished, this, [this, generation] { onSegmentFinished(generation); });
  const qint64 estimateUs = estimateDuration_(pending.clip.size());
  // Rounds the estimate up to whole milliseconds and adds the slack: 1,000,041 µs become 1001 ms,
  // and 4001 ms with the default slack. The clip's size includes any reply silence put before it.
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
  // The pointer stays valid even if the clip ended inside start(), because retireSegment() leaves
  // the deletion to the event loop.
  if (!raw->hasVoice()) {
    log().warn(u"audio voice could not be allocated, skipping segment", kCategory);
    onSegmentFinished(generation);
  }
}

void AudioPlayer::onSegmentFinished(qint64 generation) {
  if (generation != generation_) return;
  if (active_) {
    ActiveSegment finished = std::move(*active_);
    // Emptied before pump(), which starts nothing while a clip is active.
    active_.reset();
    noteMyAudioEnded(finished);
    disposeActive(std::move(finished), false);
  }
  pump();
  // The bed rises only when no clip followed, so it does not swell between back-to-back clips.
  if (!active_) releaseBed();
}

void AudioPlayer::disposeActive(ActiveSegment active, bool stopVoice) {
  // Both triggers are removed before the segment is handed to the coroutine, which owns it from
  // then on.
  active.watchdog.cancel();
  QObject::disconnect(active.finishedSubscription);
  fireAndForget(retireSegment(std::move(active.segment), stopVoice), kCategory.toString());
}

void AudioPlayer::reset() {
  // Makes callbacks of the clip being cut off stale.
  ++generation_;
  pending_.clear();
  if (active_) {
    ActiveSegment cut = std::move(*active_);
    active_.reset();
    noteMyAudioEnded(cut);
    disposeActive(std::move(cut), true);
  }
  if (!stopped_) releaseBed();
}

void AudioPlayer::duckBedFor(bool isMyAudio) {
  // A band's noise never ducks: it is the receiver's own.
  if (!profile_ || band_) return;
  const double volume = isMyAudio ? 0.0 : kCallerBedShare * profile_->noiseBedVolume();
  engine_->fadeNoiseBedVolume(kDuckMs, volume);
}

void AudioPlayer::releaseBed() {
  if (!profile_ || band_) return;
  engine_->fadeNoiseBedVolume(kReleaseMs, profile_->noiseBedVolume());
}

void AudioPlayer::ensureNoiseBed() {
  // Starts the bed only when it is wanted, no start is under way and the engine is ready. Since
  // queue() and pump() call this, an engine that becomes ready late gets its bed with a later
  // clip.
  if (noiseBedPending_ && !noiseBedStarting_ && engine_->isInitialized()) {
    fireAndForget(startNoiseBed(), kCategory.toString());
  }
}

QCoro::Task<void> AudioPlayer::startNoiseBed() {
  if (!noiseBedPcm_ || !profile_) {
    noiseBedPending_ = false;
    co_return;
  }
  // Local copies, because the player may be destroyed during the wait below; members may be used
  // again only after the check that follows it.
  const std::weak_ptr<bool> alive = alive_;
  const std::shared_ptr<AudioEngine> engine = engine_;
  noiseBedStarting_ = true;
  // A band's bed fades in from silence instead of starting at once.
  const double volume = band_ ? band_->noiseBedVolume() : profile_->noiseBedVolume();
  QCoro::Task<bool> starting = engine->startNoiseBed(*noiseBedPcm_, band_ ? 0.0 : volume);
  const bool started = co_await starting;
  if (alive.expired() || !*alive.lock()) co_return;
  noiseBedStarting_ = false;
  if (started && band_) engine->fadeNoiseBedVolume(kBedFadeInMs, volume);
  // A success clears the wish; a failure is tried again with the next clip or pump.
  if (noiseBedPending_) noiseBedPending_ = !started;
}

void AudioPlayer::stopBedIgnoringErrors() {
  fireAndForget(stopBedLoggingErrors(engine_->stopNoiseBed()), kCategory.toString());
}

void AudioPlayer::setTrainingProfile(std::optional<AudioTrainingProfile> profile) {
  profile_ = profile;
  effects_.reset();
  band_.reset();
  noiseBedPcm_.reset();
  if (profile && !profile->bandConditions().isPlain()) {
    band_.emplace(profile->audioSeed(), profile->difficulty(), profile->bandConditions(),
                  profile->volume());
    noiseBedPcm_ = band_->noiseBedPcm();
    engine_->setShaping(band_->mixerShaping());
    engineShaped_ = true;
  } else if (profile) {
    effects_.emplace(*profile);
    noiseBedPcm_ = generateNoiseBedPcm(profile->audioSeed(), profile->crashRate());
    // Only a plain profile lifts the shaping of an earlier band; clearing the profile leaves the
    // engine's shaping as it is.
    if (engineShaped_) {
      engine_->setShaping(std::nullopt);
      engineShaped_ = false;
    }
  }
  if (stopped_) {
    // While stopped no bed is started; startPlay() asks for it again if a profile is set.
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
  // Also keeps a bed start still under way from being retried if it fails, as startNoiseBed()
  // updates the wish only while it is set.
  noiseBedPending_ = false;
  stopBedIgnoringErrors();
}

}  // namespace voxpile
