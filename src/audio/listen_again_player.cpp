/*
 * A toggle starts a coroutine that loads the samples and hands them to the mixer, while the status
 * goes from Idle through Loading to Playing. Each request takes a new generation number, which the
 * load compares after its wait, so a stopped or replaced load ends without playing. The mixer's
 * signals bring the status back to Idle, when the stream ends or when the mixer changes while the
 * recorder is running.
 */
#include "audio/listen_again_player.h"

#include <exception>

#include "audio/mixer_audio_engine.h"
#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr QStringView kCategory = u"audio.listen";

}  // namespace

ListenAgainPlayer::ListenAgainPlayer(AppDatabase& database,
                                     std::shared_ptr<MixerAudioEngine> engine, QObject* parent)
    : QObject(parent), database_(database), engine_(std::move(engine)) {
  // The stream number is compared so that a late notice about an earlier stream cannot end the one
  // playing now.
  connect(&engine_->mixer(), &Mixer::streamEnded, this, [this](quint64 stream) {
    if (status_ == Status::Playing && stream == stream_) setStatus(Status::Idle, {});
  });
  // A session starting silences a contact heard again.
  connect(&engine_->mixer(), &Mixer::aboutToChange, this, [this] {
    if (status_ != Status::Idle && engine_->listenRecorder()->isRecording()) stop();
  });
}

// A load may still be waiting when the player goes. It holds only a weak pointer to the flag, so
// it can tell without touching a member.
ListenAgainPlayer::~ListenAgainPlayer() {
  *alive_ = false;
  if (status_ == Status::Playing) engine_->mixer().stopStream();
}

void ListenAgainPlayer::toggle(const QString& key, const QString& runId,
                               const ListenWindow& window) {
  // Compared before stop(), which clears key_.
  const bool same = status_ != Status::Idle && key == key_;
  stop();
  if (same) return;
  // stop() has already run, so a refused request still ends the contact that was playing.
  if (engine_->listenRecorder()->isRecording()) {
    emit failed(u"A contact can be heard again once the session has ended."_s);
    return;
  }
  if (!engine_->isInitialized()) {
    emit failed(u"There is no sound output to play the contact on."_s);
    return;
  }
  // If A loads as generation 1 and B is toggled, stop() makes it 2 and this makes it 3; A then
  // wakes, finds 1 out of date and returns.
  const quint64 generation = ++generation_;
  setStatus(Status::Loading, key);
  fireAndForget(load(generation, runId, window), kCategory.toString());
}

QCoro::Task<void> ListenAgainPlayer::load(quint64 generation, QString runId, ListenWindow window) {
  const std::weak_ptr<bool> alive = alive_;
  std::vector<float> samples;
  QString error;
  try {
    QCoro::Task<std::vector<float>> loading = loadListenWindow(database_, runId, window);
    samples = co_await std::move(loading);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().warn(u"A contact could not be heard again", kCategory, {{u"runId"_s, runId}}, info.text);
    // Only noted here: the player may be gone by now, so its members wait for the check below.
    error = info.text;
  }
  // The order matters: generation_ is a member and may be read only once the player is known to
  // exist.
  if (alive.expired() || !*alive.lock() || generation != generation_) co_return;
  if (!error.isEmpty()) {
    setStatus(Status::Idle, {});
    emit failed(u"This contact's sound could not be read back: %1"_s.arg(error));
    co_return;
  }
  // Both were checked in toggle(), but either may have changed during the load.
  if (engine_->listenRecorder()->isRecording() || !engine_->isInitialized()) {
    setStatus(Status::Idle, {});
    co_return;
  }
  log().info(u"Contact heard again", kCategory,
             {{u"runId"_s, runId},
              {u"fromFrame"_s, window.fromFrame},
              {u"frames"_s, window.frames()}});
  stream_ = engine_->mixer().playStream(std::move(samples));
  setStatus(Status::Playing, key_);
}

void ListenAgainPlayer::stop() {
  if (status_ == Status::Idle) return;
  const bool playing = status_ == Status::Playing;
  ++generation_;
  // Idle first: stopping the stream is itself a change to what the mixer plays.
  setStatus(Status::Idle, {});
  if (playing) engine_->mixer().stopStream();
}

void ListenAgainPlayer::setStatus(Status status, const QString& key) {
  if (status == status_ && key == key_) return;
  status_ = status;
  key_ = key;
  emit changed();
}

}  // namespace voxpile
