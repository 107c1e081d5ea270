/*
 * Runs coroutine actions through the shared BootTrace singleton and checks the log it leaves: a
 * start line, then an ok or failed line with a duration, while the action's value or exception
 * still reaches the caller. Each test drives its step to completion with waitOrThrow and then
 * reads what the fixture's LogCapture recorded. The step counter belongs to the singleton and
 * would carry over from one test to the next, so the fixture resets it both before and after a
 * test; the literal numbers such as 01 depend on that.
 */
#include "logging/boot_trace.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <chrono>
#include <stdexcept>

#include "logging/stack_trace.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// The message and fields of a main line: what follows the category.
QString messageOf(const QString& line) { return line.mid(line.indexOf(u"msg=")); }


class BootTraceTest : public ::testing::Test {
 protected:
  void SetUp() override { BootTrace::instance().resetForTesting(); }
  void TearDown() override { BootTrace::instance().resetForTesting(); }

  static QCoro::Task<void> nothing() { co_return; }

  LogCapture capture_;
};

TEST_F(BootTraceTest, NumbersStepsAndLogsStartAndOkWithDuration) {
  // Five steps use up numbers 1 to 5, so the step under test is the sixth and shows up zero-padded
  // as 06. Clearing the capture afterwards drops their lines, which is why exactly two lines are
  // expected below.
  for (int i = 0; i < 5; ++i) {
    waitOrThrow(BootTrace::instance().step<void>(u"earlier"_s, &BootTraceTest::nothing));
  }
  capture_.clear();

  const int value = waitOrThrow(BootTrace::instance().step<int>(
      u"prefs_ready"_s, []() -> QCoro::Task<int> { co_return 42; }));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(BootTrace::instance().count(), 6);

  const QStringList lines = capture_.lines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains(u" INFO  boot      "_s));
  EXPECT_EQ(messageOf(lines[0]), u"msg=\"BOOT 06 prefs_ready start\""_s);
  EXPECT_TRUE(QRegularExpression(u"^msg=\"BOOT 06 prefs_ready ok\" durMs=\\d+$"_s)
                  .match(messageOf(lines[1]))
                  .hasMatch())
      << lines[1].toStdString();
}

TEST_F(BootTraceTest, NumbersBeyondNinetyNineAreNotCut) {
  // Ninety-nine steps take the numbers up to 99, so the next one is the first that needs a third
  // digit.
  for (int i = 0; i < 99; ++i) {
    waitOrThrow(BootTrace::instance().step<void>(u"s"_s, &BootTraceTest::nothing));
  }
  capture_.clear();
  waitOrThrow(BootTrace::instance().step<void>(u"last"_s, &BootTraceTest::nothing));
  EXPECT_EQ(messageOf(capture_.lines().first()), u"msg=\"BOOT 100 last start\""_s);
}

TEST_F(BootTraceTest, DurationCoversTheAwaitedAction) {
  qint64 actionMs = 0;
  waitOrThrow(BootTrace::instance().step<void>(u"slow"_s, [&actionMs]() -> QCoro::Task<void> {
    QElapsedTimer inside;
    inside.start();
    co_await QCoro::sleepFor(30ms);
    actionMs = inside.elapsed();
  }));
  // The bound is looser than the 30 ms sleep to leave room for timer inaccuracy.
  ASSERT_GE(actionMs, 20);  // the action really was suspended for a while
  const QStringList lines = capture_.lines();
  ASSERT_EQ(lines.size(), 2);
  const QRegularExpressionMatch match =
      QRegularExpression(u"BOOT 01 slow ok\" durMs=(\\d+)$"_s).match(lines[1]);
  ASSERT_TRUE(match.hasMatch()) << lines[1].toStdString();
  // The inner timer runs entirely inside the step, so the logged duration can't be shorter than
  // it. A duration taken when the coroutine was first suspended would be near zero and fail here.
  EXPECT_GE(match.captured(1).toLongLong(), actionMs);
}

TEST_F(BootTraceTest, FailureLogsErrorWithTraceAndRethrows) {
  // Without this flag the test would pass if step swallowed the exception, because the checks in
  // the catch block would never run.
  bool caught = false;
  try {
    waitOrThrow(BootTrace::instance().step<int>(u"audio_ready"_s, []() -> QCoro::Task<int> {
      // Suspending first makes the exception surface after a resume, not during the initial call.
      co_await QCoro::sleepFor(1ms);
      throw TracedError(std::string("no input device"));
    }));
  } catch (const TracedError& error) {
    caught = true;
    EXPECT_STREQ(error.what(), "no input device");
    ASSERT_FALSE(error.stackTrace().isEmpty());

    const QList<LogOutputEvent> events = capture_.events();
    ASSERT_EQ(events.size(), 3);  // start, failed, context dump
    const QStringList failed = events[1].lines;
    EXPECT_EQ(events[1].level, LogLevel::Error);
    EXPECT_TRUE(QRegularExpression(u"^msg=\"BOOT 01 audio_ready failed\" durMs=\\d+$"_s)
                    .match(messageOf(failed[0]))
                    .hasMatch())
        << failed[0].toStdString();
    ASSERT_GE(failed.size(), 3);
    EXPECT_EQ(failed[1], u"    error: no input device"_s);
    // Only the first frame is compared: surrounding whitespace is trimmed from the trace and the
    // line gets a four-space indent.
    EXPECT_EQ(failed[2], u"    "_s + error.stackTrace().trimmed().split(u'\n').first());
    EXPECT_EQ(events[2].level, LogLevel::Fatal);
  }
  EXPECT_TRUE(caught);
}

TEST_F(BootTraceTest, VoidStepRethrowsOtherExceptionsUnchanged) {
  EXPECT_THROW(waitOrThrow(BootTrace::instance().step<void>(u"db_open"_s,
                                                               []() -> QCoro::Task<void> {
                                                                 throw std::out_of_range("index");
                                                                 // Never reached, but its presence makes the lambda a
                                                                 // coroutine, so the exception is stored in the task
                                                                 // instead of leaving the call directly.
                                                                 co_return;
                                                               })),
               std::out_of_range);
  // Event 0 is the start line, so event 1 is the failure.
  const QStringList failed = capture_.events()[1].lines;
  ASSERT_EQ(failed.size(), 2);  // a plain exception carries no stack trace
  EXPECT_TRUE(failed[0].contains(u"msg=\"BOOT 01 db_open failed\" durMs="_s));
  EXPECT_EQ(failed[1], u"    error: index"_s);
}

}  // namespace
}  // namespace voxpile
