/*
 * Runs the exit sequence on virtual time. The fixture builds steps that sleep on a manual
 * scheduler, so a test moves the clock with advance() and then reads which labels have started and
 * finished. Two tests drive the cleanup runner directly and collect its failure reports. The
 * others go through ExitFlow, whose quit and forced-exit callbacks merely count, so the test
 * process survives both endings.
 */
#include "app/exit_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/manual_scheduler.h"
#include "common/time_limit.h"
#include "support/log_capture.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The closing quote is part of the searched text, so a longer message that begins with the same
// words does not match.
bool logged(const LogCapture& capture, const QString& message) {
  return capture.lines().filter(u"msg=\""_s + message + u'"').size() > 0;
}

class ExitFlowTest : public ::testing::Test {
 protected:
  // A step that takes `ms` of virtual time and records its label when it ends.
  ExitStep step(const QString& label, qint64 limitMs, qint64 ms) {
    // The captures live in the lambda object, not in the coroutine frame, so the lambda must stay
    // alive while the step is suspended.
    return {label, limitMs, [this, label, ms]() -> QCoro::Task<void> {
              started.append(label);
              // With 0 ms the step does not suspend: it has finished by the time the call that
              // started it returns.
              if (ms > 0) co_await scheduler.sleep(ms);
              finished.append(label);
            }};
  }

  ExitFlow flow(bool hang, QList<ExitStep> steps) {
    return ExitFlow(scheduler, hang,
                    {[steps] { return steps; }, [this] { ++quits; }, [this] { ++forcedExits; }});
  }

  ManualScheduler scheduler;
  LogCapture capture;
  QStringList started;
  QStringList finished;
  int quits = 0;
  int forcedExits = 0;
};

TEST_F(ExitFlowTest, StepsRunOneAfterAnotherAndAnOverrunDoesNotStopTheNext) {
  QStringList failures;
  auto cleanup = runBoundedExitCleanup(
      scheduler,
      {step(u"session save"_s, 1500, 100), step(u"audio deinit"_s, 2000, 3000),
       step(u"log flush"_s, 1500, 0)},
      [&](const QString& label, const QString& error, const QString&) {
        failures.append(label + u": "_s + error);
      });
  // The first step ends at 100 ms and the second starts in the same advance. Its limit of 2000 ms
  // counts from there, so it runs out at 2100: 2099 is still too early, and one more millisecond
  // starts the log flush.
  scheduler.advance(100);
  EXPECT_THAT(started, ElementsAre(u"session save"_s, u"audio deinit"_s));
  scheduler.advance(1999);
  EXPECT_THAT(started, ElementsAre(u"session save"_s, u"audio deinit"_s));
  scheduler.advance(1);
  EXPECT_THAT(started, ElementsAre(u"session save"_s, u"audio deinit"_s, u"log flush"_s));
  EXPECT_THAT(finished, ElementsAre(u"session save"_s, u"log flush"_s));
  ASSERT_EQ(failures.size(), 1);
  EXPECT_THAT(failures[0].toStdString(), HasSubstr("audio deinit: time limit of 2000 ms"));
  // The cleanup is done at 2100 ms, although the audio step sleeps on until 3100.
  EXPECT_TRUE(cleanup.isReady());
  // The overrunning step may still end later; nobody waits for it.
  scheduler.advance(1000);
  EXPECT_THAT(finished, ElementsAre(u"session save"_s, u"log flush"_s, u"audio deinit"_s));
}

TEST_F(ExitFlowTest, AFailingStepIsReportedWithItsLabel) {
  QStringList failures;
  auto cleanup = runBoundedExitCleanup(
      scheduler,
      {{u"audio deinit"_s, 2000,
        []() -> QCoro::Task<void> {
          throw std::runtime_error("device gone");
          // Makes the lambda a coroutine, so the exception ends up in the task instead of leaving
          // the call itself.
          co_return;
        }},
       step(u"log flush"_s, 1500, 0)},
      [&](const QString& label, const QString& error, const QString&) {
        failures.append(label + u": "_s + error);
      });
  // No advance is needed, as neither step suspends.
  EXPECT_THAT(failures, ElementsAre(u"audio deinit: device gone"_s));
  EXPECT_THAT(finished, ElementsAre(u"log flush"_s));
}

TEST_F(ExitFlowTest, ARequestLogsRunsTheStepsOnceAndQuits) {
  ExitFlow exit = flow(false, {step(u"audio deinit"_s, 2000, 10), step(u"log flush"_s, 1500, 0)});
  exit.requestExit();
  // A repeated request must not run the steps again: each label is expected once below, and one
  // quit.
  exit.requestExit();
  EXPECT_TRUE(logged(capture, u"exit requested"_s));
  EXPECT_EQ(quits, 0);
  scheduler.advance(10);
  EXPECT_THAT(finished, ElementsAre(u"audio deinit"_s, u"log flush"_s));
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(forcedExits, 0);
}

TEST_F(ExitFlowTest, AnOverrunWarnsWithTheLabelAndTheExitGoesOn) {
  ExitFlow exit = flow(false, {step(u"audio deinit"_s, 2000, 60'000), step(u"log flush"_s, 1500, 0)});
  exit.requestExit();
  // The limit, not the 60 seconds of sleep, decides when the flush and the quit come.
  scheduler.advance(2000);
  EXPECT_TRUE(logged(capture, u"audio deinit failed"_s));
  EXPECT_THAT(finished, ElementsAre(u"log flush"_s));
  EXPECT_EQ(quits, 1);
}

TEST_F(ExitFlowTest, WithTheHangOnlyTheForcedExitEndsTheProcessAfterFiveSeconds) {
  // With the hang set, the steps, the quit and the usual log line all stay away, which leaves the
  // fallback at 5000 ms as the one way out.
  ExitFlow exit = flow(true, {step(u"log flush"_s, 1500, 0)});
  exit.requestExit();
  scheduler.advance(4999);
  EXPECT_EQ(forcedExits, 0);
  scheduler.advance(1);
  EXPECT_EQ(forcedExits, 1);
  EXPECT_TRUE(logged(capture, u"exit fallback fired"_s));
  EXPECT_FALSE(logged(capture, u"exit requested"_s));
  EXPECT_TRUE(started.isEmpty());
  EXPECT_EQ(quits, 0);
}

}  // namespace
}  // namespace voxpile
