// The session clock: counts whole seconds from the start of a session, announces each one, and
// calls back once the session's length is reached.
#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "common/scheduler.h"

namespace voxpile {

class ContestTimer : public QObject {
  Q_OBJECT

 public:
  using OnFinished = std::function<void()>;

  // `scheduler` must outlive the timer.
  ContestTimer(Scheduler& scheduler, OnFinished onFinished, QObject* parent = nullptr);
  ~ContestTimer() override;

  // Starts counting from zero; after `minutes` x 60 ticks the on-finished callback runs (and it
  // runs on every later tick until the timer is stopped).
  void start(qint64 minutes);
  // Stops counting; the elapsed time keeps its last value.
  void stop();

  bool isRunning() const { return ticking_.isActive(); }
  // The session clock: whole seconds since start, in milliseconds.
  qint64 elapsedMs() const { return elapsedSeconds_ * 1000; }
  qint64 elapsedSeconds() const { return elapsedSeconds_; }
  // Milliseconds on the scheduler's clock since start; after stop() the time of the stop, and 0
  // before the first start. Unlike elapsedMs() it is not rounded to the tick.
  qint64 sessionTimeMs() const;

 signals:
  // Once a second while running, with the new elapsed time; delivered on a later turn of the
  // event loop whatever the connection.
  void elapseTime(qint64 elapsedSeconds);

 private:
  void tick(quint64 generation);

  Scheduler& scheduler_;
  OnFinished onFinished_;
  TimerHandle ticking_;
  qint64 elapsedSeconds_ = 0;
  qint64 lengthSeconds_ = 0;
  qint64 startedAtMs_ = 0;
  std::optional<qint64> stoppedAtMs_ = 0;
  // Each start and stop moves it on, so a tick of an earlier run does nothing.
  quint64 generation_ = 0;
};

}  // namespace voxpile
