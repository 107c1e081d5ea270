#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "common/scheduler.h"

namespace voxpile {

// The production scheduler: Qt timers on the thread that owns it (the event loop's).
class QtScheduler : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;

  qint64 now() const override;
  TimerHandle singleShot(qint64 ms, std::function<void()> fn) override;
  TimerHandle periodic(qint64 ms, std::function<void()> fn) override;

 private:
  TimerHandle start(qint64 ms, bool repeat, std::function<void()> fn);

  QObject owner_;  // parent of every live timer
  QElapsedTimer clock_;
};

}  // namespace voxpile
