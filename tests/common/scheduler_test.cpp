/*
 * Checks the virtual-time scheduler and the one on real Qt timers. With the manual one, time moves
 * only through advance(), which runs the timers that fall due and lets queued events settle in
 * between, so exact times and orders can be expected. With the Qt one, the tests run the event
 * loop and accept lower bounds. The same sleeping coroutine is used on both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include "common/manual_scheduler.h"
#include "common/qt_scheduler.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using ::testing::ElementsAre;

TEST(ManualSchedulerTest, FiresDueTimersInTimeOrderThenScheduleOrder) {
  ManualScheduler s;
  std::vector<std::string> fired;
  s.singleShot(300, [&] { fired.push_back("c@" + std::to_string(s.now())); });
  s.singleShot(100, [&] { fired.push_back("a@" + std::to_string(s.now())); });
  s.singleShot(100, [&] { fired.push_back("b@" + std::to_string(s.now())); });
  s.advance(99);
  EXPECT_TRUE(fired.empty());
  s.advance(1);
  EXPECT_THAT(fired, ElementsAre("a@100", "b@100"));
  // A long step does not blur the times: the timer due at 300 sees 300 on the clock, although the
  // step ends at 1100.
  s.advance(1000);
  EXPECT_THAT(fired, ElementsAre("a@100", "b@100", "c@300"));
  EXPECT_EQ(s.now(), 1100);
  EXPECT_EQ(s.pendingTimers(), 0);
}

TEST(ManualSchedulerTest, PeriodicTimersRepeatUntilCancelledEvenFromInside) {
  ManualScheduler s;
  std::vector<qint64> ticks;
  // Declared before the timer is made because the callback captures it by reference in order to
  // cancel itself.
  TimerHandle handle;
  handle = s.periodic(1000, [&] {
    ticks.push_back(s.now());
    if (ticks.size() == 3) handle.cancel();
  });
  EXPECT_TRUE(handle.isActive());
  // Enough for ten ticks, so stopping at three is the work of the cancel.
  s.advance(10'000);
  EXPECT_THAT(ticks, ElementsAre(1000, 2000, 3000));
  EXPECT_FALSE(handle.isActive());
  EXPECT_EQ(s.pendingTimers(), 0);
}

TEST(ManualSchedulerTest, CancelledAndFiredSingleShotsAreInactive) {
  ManualScheduler s;
  int runs = 0;
  auto cancelled = s.singleShot(10, [&] { ++runs; });
  auto fired = s.singleShot(10, [&] { ++runs; });
  cancelled.cancel();
  cancelled.cancel();  // twice is harmless
  s.advance(10);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(cancelled.isActive());
  EXPECT_FALSE(fired.isActive());
  fired.cancel();  // after firing: nothing happens
}

// The timers set at 100 fall due at 150 and 100. The zero-delay one still runs inside
// advance(120); the other waits until the next step brings the clock to 150.
TEST(ManualSchedulerTest, TimersScheduledWhileFiringRunWhenDueWithinTheSameAdvance) {
  ManualScheduler s;
  std::vector<qint64> at;
  s.singleShot(100, [&] {
    at.push_back(s.now());
    s.singleShot(50, [&] { at.push_back(s.now()); });
    s.singleShot(0, [&] { at.push_back(s.now()); });
  });
  s.advance(120);
  EXPECT_THAT(at, ElementsAre(100, 100));
  s.advance(30);
  EXPECT_THAT(at, ElementsAre(100, 100, 150));
}

// Both timers are due at 10, yet the queued call made by the first, and the call queued by that
// one in turn, run before the second timer.
TEST(ManualSchedulerTest, QueuedWorkSettlesBetweenTimers) {
  ManualScheduler s;
  std::vector<std::string> order;
  QObject context;
  s.singleShot(10, [&] {
    order.push_back("timer1");
    QMetaObject::invokeMethod(
        &context,
        [&] {
          order.push_back("queued");
          QMetaObject::invokeMethod(&context, [&] { order.push_back("queued-again"); },
                                    Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
  });
  s.singleShot(10, [&] { order.push_back("timer2"); });
  s.advance(10);
  EXPECT_THAT(order, ElementsAre("timer1", "queued", "queued-again", "timer2"));
}

// Records the clock after each of two sleeps and returns the sum. The defaults suit virtual time;
// the test on real timers passes short sleeps.
QCoro::Task<int> sleepyAdd(Scheduler& s, std::vector<qint64>* wakes, int a, int b,
                           qint64 first = 10'000, qint64 second = 500) {
  co_await s.sleep(first);
  wakes->push_back(s.now());
  co_await s.sleep(second);
  wakes->push_back(s.now());
  co_return a + b;
}

TEST(ManualSchedulerTest, SleepingCoroutinesRunInVirtualTime) {
  ManualScheduler s;
  std::vector<qint64> wakes;
  std::optional<int> result;
  auto task = sleepyAdd(s, &wakes, 2, 3);
  task.then([&](int v) { result = v; });
  s.advance(9'999);
  EXPECT_TRUE(wakes.empty());
  s.advance(1);
  EXPECT_THAT(wakes, ElementsAre(10'000));
  // Goes far past the second sleep, which must still wake at 10'000 + 500 and not at the end of
  // the step.
  s.advance(7'200'000);  // two hours of session time
  EXPECT_THAT(wakes, ElementsAre(10'000, 10'500));
  EXPECT_EQ(result, 5);
}

TEST(QtSchedulerTest, RealTimersFireAndCancel) {
  QtScheduler s;
  bool fired = false, cancelledFired = false;
  int ticks = 0;
  s.singleShot(5, [&] { fired = true; });
  // Has the same delay as the timer above, so it would be due at about the same time if the cancel
  // had no effect.
  auto cancelled = s.singleShot(5, [&] { cancelledFired = true; });
  cancelled.cancel();
  TimerHandle periodic;
  periodic = s.periodic(2, [&] {
    if (++ticks == 3) periodic.cancel();
  });
  QElapsedTimer waited;
  waited.start();
  // Each pass checks again whether the single shot has fired and the periodic timer has cancelled
  // itself, or whether 5000 ms have gone by. The expectations afterwards tell which it was.
  while ((!fired || periodic.isActive()) && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_TRUE(fired);
  EXPECT_FALSE(cancelledFired);
  EXPECT_EQ(ticks, 3);
  EXPECT_GE(s.now(), 5);
}

TEST(QtSchedulerTest, SleepResumesOnTheEventLoop) {
  std::vector<qint64> wakes;
  auto& s = Scheduler::system();
  // The system scheduler is shared and its clock need not start at zero here, so the wakes are
  // measured from this reading.
  const qint64 start = s.now();
  const int sum = waitOrThrow(sleepyAdd(s, &wakes, 20, 22, 20, 10));
  EXPECT_EQ(sum, 42);
  // Stops the test before the two elements are indexed.
  ASSERT_EQ(wakes.size(), 2u);
  EXPECT_GE(wakes[0] - start, 19);  // a timer never fires early (allow for clock rounding)
  EXPECT_GE(wakes[1] - wakes[0], 9);
}

}  // namespace
}  // namespace voxpile
