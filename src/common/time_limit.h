// Waiting for a task with a time limit.
#pragma once

#include <QCoro/QCoroTask>
#include <exception>

#include "common/scheduler.h"

namespace voxpile {

// Thrown by runWithTimeLimit when the task has not finished in time.
class TimeLimitExceeded : public std::runtime_error {
 public:
  explicit TimeLimitExceeded(qint64 limitMs);
  qint64 limitMs() const { return limitMs_; }

 private:
  qint64 limitMs_;
};

// Waits for `task` at most `limitMs` on `scheduler`. Its exception is rethrown; when the time runs
// out first, TimeLimitExceeded is thrown and the task goes on alone (whatever it throws later is
// dropped, since nobody waits for it any more).
QCoro::Task<void> runWithTimeLimit(Scheduler& scheduler, QCoro::Task<void> task, qint64 limitMs);

}  // namespace voxpile
