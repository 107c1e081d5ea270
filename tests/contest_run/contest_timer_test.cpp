// The session clock in virtual time.
#include "contest_run/contest_timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/manual_scheduler.h"

namespace voxpile {
namespace {

using ::testing::ElementsAre;

// The scheduler is declared before the timer, which holds on to it, and finishedCalls before the
// timer whose callback counts in it.
class ContestTimerTest : public ::testing::Test {
 protected:
  ContestTimerTest() : timer(scheduler, [this] { ++finishedCalls; }) {
    QObject::connect(&timer, &ContestTimer::elapseTime, [this](qint64 s) { ticks.append(s); });
  }

  ManualScheduler scheduler;
  int finishedCalls = 0;
  ContestTimer timer;
  QList<qint64> ticks;
};

TEST_F(ContestTimerTest, AOneMinuteSessionFinishesOnTheSixtiethTickAndNotBefore) {
  timer.start(1);
  scheduler.advance(59'999);
  EXPECT_EQ(finishedCalls, 0);
  EXPECT_EQ(timer.elapsedSeconds(), 59);
  scheduler.advance(1);
  EXPECT_EQ(finishedCalls, 1);
  EXPECT_EQ(timer.elapsedMs(), 60'000);
  // Ticks run from 1 to 60, with none at zero; the sixtieth is also the one that finishes the
  // session.
  EXPECT_EQ(ticks.size(), 60);
  EXPECT_EQ(ticks.front(), 1);
  EXPECT_EQ(ticks.back(), 60);
}

TEST_F(ContestTimerTest, StopKeepsTheElapsedTimeAndNoTickFollows) {
  timer.start(5);
  scheduler.advance(3'500);
  timer.stop();
  scheduler.advance(600'000);
  // Half a second past the third tick still reads 3, as elapsed seconds are whole ones.
  EXPECT_EQ(timer.elapsedSeconds(), 3);
  EXPECT_THAT(ticks, ElementsAre(1, 2, 3));
  EXPECT_FALSE(timer.isRunning());
  EXPECT_EQ(scheduler.pendingTimers(), 0);
}

TEST_F(ContestTimerTest, ARestartCountsFromZeroAgain) {
  timer.start(5);
  scheduler.advance(2'000);
  // Starts again without a stop(). The single pending timer at the end shows that the old tick was
  // replaced and not left running beside the new one.
  timer.start(5);
  EXPECT_EQ(timer.elapsedSeconds(), 0);
  scheduler.advance(1'000);
  EXPECT_EQ(timer.elapsedSeconds(), 1);
  EXPECT_EQ(scheduler.pendingTimers(), 1);
}

}  // namespace
}  // namespace voxpile
