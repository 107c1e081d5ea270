// The single sound output of the application: plays finished clips one after another, runs the
// session's effect chain over the calling stations' clips, and keeps a looping band-noise bed under
// the whole session.
//
// A session sounds one of two ways. Plain (every band condition off): the clips as recorded with
// the difficulty's tempo, fading and noise, the bed lowered while a clip plays. As a band (the
// default): every station in its own voice, strength and mistuning, answering after its own
// delay, everything heard through the receiver's passband over a bed that never ducks, and the
// operator's own transmissions band-limited like a transmitter's.
#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "audio/audio_engine.h"
#include "audio/audio_training_effects.h"
#include "audio/band_effects.h"
#include "common/scheduler.h"
#include "training/audio_training_profile.h"

namespace voxpile {

struct AddAudioOptions {
  // The operator's own transmission: no effects, and the bed falls silent while it plays.
  bool isMyAudio = false;
  // Cut off whatever plays and drop the queue before this clip is queued.
  bool isResetCurrentStream = false;
};

class AudioPlayer : public QObject {
  Q_OBJECT

 public:
  // Expected play time of a clip of `byteCount` bytes, in microseconds.
  using DurationEstimate = std::function<qint64(qsizetype byteCount)>;

  // Play time of a PCM clip at 24 kHz mono 16-bit, in microseconds.
  static qint64 defaultEstimateDuration(qsizetype byteCount);

  explicit AudioPlayer(std::shared_ptr<AudioEngine> engine,
                       Scheduler& scheduler = Scheduler::system(), QObject* parent = nullptr);
  ~AudioPlayer() override;

  // Queues a clip. Ignored while stopped and for an empty clip. A clip that is not the
  // operator's own is heard as from no station in particular; stations go through
  // addStationAudio.
  void addAudioData(const QByteArray& clip, AddAudioOptions options = {});
  // Queues what one or more stations send at once (a pile-up when several), each clip in the
  // station's own accent. Ignored while stopped and when every clip is empty.
  void addStationAudio(const QList<CallerClip>& callers, AddAudioOptions options = {});
  // The session's effect settings, or none at the end of a session.
  void setTrainingProfile(std::optional<AudioTrainingProfile> profile);
  QCoro::Task<void> startPlay();
  void stopPlay();
  // Cuts off the clip that plays and drops the queue.
  void reset();
  // Nothing plays and nothing waits.
  bool isIdle() const { return !active_ && pending_.empty(); }

  bool isStopped() const { return stopped_; }
  // The session sounds like a band rather than plain.
  bool isBand() const { return band_.has_value(); }
  // What keeps the sound for hearing it again, when the engine keeps it.
  ListenRecorder* listenRecorder() const { return engine_->listenRecorder(); }

  void setEstimateDuration(DurationEstimate estimate) { estimateDuration_ = std::move(estimate); }
  // Added to the estimate before a clip whose end never comes is ended by force.
  void setWatchdogSlackMs(qint64 slackMs) { watchdogSlackMs_ = slackMs; }

 private:
  struct PendingSegment {
    QByteArray clip;
    bool isMyAudio = false;
    // The stations heard in it.
    QStringList callers;
  };
  struct ActiveSegment {
    std::unique_ptr<AudioSegment> segment;
    TimerHandle watchdog;
    QMetaObject::Connection finishedSubscription;
    bool isMyAudio = false;
  };

  void queue(QByteArray processed, bool isMyAudio, bool resetFirst, QStringList callers = {});
  // Silence before a station's reply, so it answers `replyDelayMs` after the operator's own
  // transmission ends (less what has passed since).
  QByteArray withReplyDelay(const QByteArray& pcm, int replyDelayMs) const;
  void noteMyAudioEnded(const ActiveSegment& segment);

  void pump();
  void startSegment(PendingSegment pending);
  void onSegmentFinished(qint64 generation);
  void disposeActive(ActiveSegment active, bool stopVoice);
  void duckBedFor(bool isMyAudio);
  void releaseBed();
  void ensureNoiseBed();
  QCoro::Task<void> startNoiseBed();
  void stopBedIgnoringErrors();

  std::shared_ptr<AudioEngine> engine_;
  Scheduler& scheduler_;
  DurationEstimate estimateDuration_ = &AudioPlayer::defaultEstimateDuration;
  qint64 watchdogSlackMs_ = 3000;
  std::deque<PendingSegment> pending_;
  std::optional<ActiveSegment> active_;
  qint64 generation_ = 0;
  bool stopped_ = true;
  std::optional<AudioTrainingProfile> profile_;
  std::optional<AudioTrainingEffects> effects_;
  std::optional<BandEffects> band_;
  // The engine was told to shape the sound; a plain session tells it to stop.
  bool engineShaped_ = false;
  // When the operator's last transmission ended; -1 before the first.
  qint64 myAudioEndedAtMs_ = -1;
  std::optional<QByteArray> noiseBedPcm_;
  bool noiseBedPending_ = false;
  bool noiseBedStarting_ = false;
  // Lets the bed's start, which waits for the engine, notice that the player is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
