// An audio engine for session tests: each clip "plays" for its real length on the scheduler's
// clock, and every clip is kept with the virtual times it started and ended, so a test can check
// what was heard, in which order, and when.
#pragma once

#include <QByteArray>
#include <QList>
#include <memory>

#include "audio/audio_engine.h"
#include "audio/audio_player.h"
#include "common/scheduler.h"

namespace voxpile {

class ClipLogEngine : public AudioEngine {
 public:
  struct Clip {
    QByteArray pcm;
    qint64 startedAt = -1;
    qint64 endedAt = -1;  // stays -1 while it plays
    bool cut = false;     // stopped before its end
  };

  explicit ClipLogEngine(Scheduler& scheduler) : scheduler_(scheduler) {}

  std::unique_ptr<AudioSegment> createSegment(const QByteArray& pcm, MixerBus bus) override;
  bool isInitialized() const override { return true; }
  QCoro::Task<bool> startNoiseBed(QByteArray, double) override {
    ++bedStarts;
    co_return true;
  }
  QCoro::Task<void> stopNoiseBed() override {
    ++bedStops;
    co_return;
  }
  void fadeNoiseBedVolume(qint64, double) override {}
  void setShaping(std::optional<MixerShaping>) override {}

  // Every clip started so far, in order.
  const QList<std::shared_ptr<Clip>>& clips() const { return clips_; }
  // The clips playing right now.
  int playingCount() const {
    int n = 0;
    for (const auto& clip : clips_) n += clip->startedAt >= 0 && clip->endedAt < 0 ? 1 : 0;
    return n;
  }

  int bedStarts = 0;
  int bedStops = 0;

 private:
  friend class ClipLogSegment;
  Scheduler& scheduler_;
  QList<std::shared_ptr<Clip>> clips_;
};

class ClipLogSegment : public AudioSegment {
 public:
  ClipLogSegment(ClipLogEngine& engine, QByteArray pcm)
      : engine_(engine), clip_(std::make_shared<ClipLogEngine::Clip>()) {
    clip_->pcm = std::move(pcm);
  }
  ~ClipLogSegment() override { end_.cancel(); }

  void start() override {
    clip_->startedAt = engine_.scheduler_.now();
    engine_.clips_.append(clip_);
    voice_ = true;
    const qint64 ms = (AudioPlayer::defaultEstimateDuration(clip_->pcm.size()) + 999) / 1000;
    end_ = engine_.scheduler_.singleShot(ms, [this] {
      clip_->endedAt = engine_.scheduler_.now();
      voice_ = false;
      emit finished();
    });
  }
  QCoro::Task<void> stop() override {
    cut();
    co_return;
  }
  QCoro::Task<void> dispose() override {
    cut();
    co_return;
  }
  bool hasVoice() const override { return voice_; }

 private:
  void cut() {
    if (!voice_) return;
    end_.cancel();
    voice_ = false;
    clip_->endedAt = engine_.scheduler_.now();
    clip_->cut = true;
  }

  ClipLogEngine& engine_;
  std::shared_ptr<ClipLogEngine::Clip> clip_;
  TimerHandle end_;
  bool voice_ = false;
};

inline std::unique_ptr<AudioSegment> ClipLogEngine::createSegment(const QByteArray& pcm,
                                                                   MixerBus) {
  return std::make_unique<ClipLogSegment>(*this, pcm);
}

}  // namespace voxpile
