/*
 * Checks that work shared through RunOnce is started once and that its outcome, a value or an
 * exception, goes to every caller. The work counts its starts and sleeps on a manual scheduler, so
 * callers can be placed before and after its end by calling advance() between them.
 */
#include "common/run_once.h"

#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>

#include "common/manual_scheduler.h"
#include "support/wait.h"

namespace voxpile {
namespace {

// Sleeps, counts its start and then gives `value`, or throws when `value` is empty.
QCoro::Task<QString> slowly(Scheduler& s, int* starts, QString value) {
  // Counted before the first suspension, so a start shows at once without the clock moving.
  ++*starts;
  co_await s.sleep(100);
  if (value.isEmpty()) throw std::runtime_error("location unavailable");
  co_return value;
}

TEST(RunOnce, CallersDuringAndAfterTheRunShareItsValue) {
  ManualScheduler s;
  RunOnce<QString> once;
  int starts = 0;
  const auto start = [&] { return slowly(s, &starts, QStringLiteral("here")); };
  EXPECT_FALSE(once.started());
  QCoro::Task<QString> first = once.run(start);
  QCoro::Task<QString> second = once.run(start);
  EXPECT_TRUE(once.started());
  // The second call came while the first was asleep and joined that run.
  EXPECT_EQ(starts, 1);
  s.advance(100);
  EXPECT_EQ(waitOrThrow(std::move(first)), QStringLiteral("here"));
  EXPECT_EQ(waitOrThrow(std::move(second)), QStringLiteral("here"));
  // Handing the value out does not use it up.
  EXPECT_EQ(waitOrThrow(once.run(start)), QStringLiteral("here"));
  EXPECT_EQ(waitOrThrow(once.run(start)), QStringLiteral("here"));
  EXPECT_EQ(starts, 1);
}

// The first two callers share the running work and the third comes after it failed. All three get
// the exception, and the count stays at 1.
TEST(RunOnce, AFailureReachesEveryCallerAndIsNeverRetried) {
  ManualScheduler s;
  RunOnce<QString> once;
  int starts = 0;
  // The empty string makes the work throw after its sleep.
  const auto start = [&] { return slowly(s, &starts, QString()); };
  QCoro::Task<QString> first = once.run(start);
  QCoro::Task<QString> waiting = once.run(start);
  s.advance(100);
  EXPECT_THROW(waitOrThrow(std::move(first)), std::runtime_error);
  EXPECT_THROW(waitOrThrow(std::move(waiting)), std::runtime_error);
  EXPECT_THROW(waitOrThrow(once.run(start)), std::runtime_error);
  EXPECT_EQ(starts, 1);
}

TEST(RunOnce, WorkWithoutAValue) {
  ManualScheduler s;
  RunOnce<void> once;
  int starts = 0;
  // The captures belong to the lambda object and not to the coroutine's frame, so that object has
  // to live until the run is over.
  const auto start = [&]() -> QCoro::Task<void> {
    ++starts;
    co_await s.sleep(10);
  };
  QCoro::Task<void> first = once.run(start);
  QCoro::Task<void> second = once.run(start);
  s.advance(10);
  waitOrThrow(std::move(first));
  waitOrThrow(std::move(second));
  waitOrThrow(once.run(start));
  EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace voxpile
