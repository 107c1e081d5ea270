#include "common/time_limit.h"

#include <coroutine>
#include <memory>
#include <string>

namespace voxpile {
namespace {

// What the waiting side and the task share; whichever of the task and the timer ends first wakes
// the waiter, the other finds it gone.
struct Race {
  bool finished = false;
  bool timedOut = false;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
  TimerHandle timer;

  void wake() {
    if (auto handle = std::exchange(waiter, {})) handle.resume();
  }
};

QCoro::Task<void> runRacing(QCoro::Task<void> task, std::shared_ptr<Race> race) {
  try {
    co_await std::move(task);
  } catch (...) {
    race->error = std::current_exception();
  }
  if (race->timedOut) co_return;
  race->finished = true;
  race->timer.cancel();
  race->wake();
}

struct RaceAwaiter {
  std::shared_ptr<Race> race;
  bool await_ready() const noexcept { return race->finished || race->timedOut; }
  void await_suspend(std::coroutine_handle<> handle) { race->waiter = handle; }
  void await_resume() const noexcept {}
};

}  // namespace

TimeLimitExceeded::TimeLimitExceeded(qint64 limitMs)
    : std::runtime_error("time limit of " + std::to_string(limitMs) + " ms exceeded"),
      limitMs_(limitMs) {}

QCoro::Task<void> runWithTimeLimit(Scheduler& scheduler, QCoro::Task<void> task, qint64 limitMs) {
  auto race = std::make_shared<Race>();
  race->timer = scheduler.singleShot(limitMs, [race] {
    if (race->finished) return;
    race->timedOut = true;
    race->wake();
  });
  // Runs on its own; it outlives this coroutine when the time runs out.
  runRacing(std::move(task), race);
  co_await RaceAwaiter{race};
  if (race->timedOut) throw TimeLimitExceeded(limitMs);
  if (race->error) std::rethrow_exception(race->error);
}

}  // namespace voxpile
