#pragma once

#include <QObject>
#include <map>
#include <utility>

#include "common/scheduler.h"

namespace voxpile {

// Virtual time for tests: nothing fires until advance() moves the clock. Due timers fire in time
// order (ties in the order they were scheduled) and the event loop is drained after each one, so
// queued signals and resumed coroutines settle before the next timer, the same way every run.
class ManualScheduler : public Scheduler {
 public:
  ManualScheduler();
  ~ManualScheduler() override;

  qint64 now() const override { return now_; }
  TimerHandle singleShot(qint64 ms, std::function<void()> fn) override;
  TimerHandle periodic(qint64 ms, std::function<void()> fn) override;

  // Moves virtual time forward by ms, firing every timer that falls due on the way.
  void advance(qint64 ms);
  // Delivers queued events and posted calls until the event loop has nothing left to do; returns
  // how many events it delivered.
  static int drainEvents();
  // Replaces the drain that follows every timer (and the start and end of advance) by `settle`,
  // for example one that also waits for work on other threads to come back, so that it lands at
  // the same virtual moment every run. `settle` should drain the loop as well. None restores the
  // plain drain.
  void setSettle(std::function<void()> settle) { settle_ = std::move(settle); }
  // Number of timers still scheduled.
  int pendingTimers() const { return static_cast<int>(timers_.size()); }

 private:
  struct Entry {
    qint64 period = 0;  // 0 for a single-shot timer
    std::function<void()> fn;
    std::shared_ptr<detail::TimerControl> control;
  };
  using Key = std::pair<qint64, quint64>;  // due time, scheduling sequence

  TimerHandle schedule(qint64 due, qint64 period, std::function<void()> fn);
  void insert(qint64 due, Entry entry);

  qint64 now_ = 0;
  quint64 sequence_ = 0;
  std::map<Key, Entry> timers_;
  std::shared_ptr<bool> alive_;
  std::function<void()> settle_;
};

}  // namespace voxpile
