#pragma once

#include <QtGlobal>
#include <coroutine>
#include <functional>
#include <memory>

namespace voxpile {

namespace detail {
// Shared between a scheduler and the handles it gave out for one timer.
struct TimerControl {
  bool active = true;
  std::function<void()> onCancel;  // removes the timer from its scheduler
};
}  // namespace detail

// A handle to one scheduled timer. Dropping the handle does not cancel the timer; cancel() does.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<detail::TimerControl> control) : control_(std::move(control)) {}

  // Stops the timer; its function will not run again. Safe to call more than once.
  void cancel();
  // True while a single-shot timer has not fired yet, or a periodic one has not been cancelled.
  bool isActive() const { return control_ && control_->active; }

 private:
  std::shared_ptr<detail::TimerControl> control_;
};

// Every timer and sleep of the engine, the player, the log writer and the session clock goes
// through a Scheduler, so tests can run minutes of session time in milliseconds.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Milliseconds on a monotonic clock.
  virtual qint64 now() const = 0;
  // Runs fn once after ms milliseconds, on the event loop.
  virtual TimerHandle singleShot(qint64 ms, std::function<void()> fn) = 0;
  // Runs fn every ms milliseconds until cancelled.
  virtual TimerHandle periodic(qint64 ms, std::function<void()> fn) = 0;

  class SleepAwaiter {
   public:
    SleepAwaiter(Scheduler& scheduler, qint64 ms) : scheduler_(scheduler), ms_(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
      scheduler_.singleShot(ms_, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}

   private:
    Scheduler& scheduler_;
    qint64 ms_;
  };

  // co_await scheduler.sleep(ms): resumes the coroutine on the event loop after ms milliseconds.
  SleepAwaiter sleep(qint64 ms) { return SleepAwaiter(*this, ms); }

  // The process-wide scheduler on Qt timers.
  static Scheduler& system();
};

}  // namespace voxpile
