/*
 * Checks a hook that turns Qt's qDebug and qWarning output into debug lines of the application log
 * under the category "stdout". Lines appear there once the log is verbose; prints made while a
 * line is being logged, or from another thread, go to stderr instead. The fixture installs the
 * hook for the duration of a test, LogCapture holds what reached the log and FdCapture what
 * reached the console.
 */
#include "logging/print_hook.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <thread>

#include "logging/app_logger.h"
#include "logging/fd_capture.h"
#include "support/log_capture.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

class PrintHookTest : public ::testing::Test {
 protected:
  // The capture_ member is constructed before SetUp and destroyed after TearDown, so the hook is
  // never installed without it.
  void SetUp() override { installPrintHook(); }
  void TearDown() override { removePrintHook(); }

  // The lines in category "stdout".
  QStringList printed() const {
    QStringList lines;
    for (const LogOutputEvent& event : capture_.events()) {
      if (event.lines.first().contains(u" stdout    msg="_s)) lines.append(event.lines.first());
    }
    return lines;
  }

  LogCapture capture_;
};

TEST_F(PrintHookTest, PrintsAreDebugLinesSeenOnlyWhenVerbose) {
  qDebug("dropped %d", 1);
  EXPECT_TRUE(capture_.events().isEmpty());

  log().setVerbose(true);
  qDebug("hello %d", 2);
  qWarning("careful");
  const QStringList lines = printed();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].endsWith(u" DEBUG stdout    msg=\"hello 2\""_s)) << lines[0].toStdString();
  // A warning is logged at debug level too; the Qt severity isn't carried over.
  EXPECT_TRUE(lines[1].endsWith(u" DEBUG stdout    msg=\"careful\""_s)) << lines[1].toStdString();
}

// An output that prints while it is writing a line, as a misbehaving log writer might.
class PrintingOutput : public LogOutput {
 public:
  void output(const LogOutputEvent&) override {
    // Counted before printing, so a nested print that came back through the log would push the
    // count past one.
    ++calls_;
    qWarning("printed while logging");
  }
  int calls_ = 0;
};

TEST_F(PrintHookTest, PrintFromInsideLoggingGoesToStderr) {
  // Shared with the logger, so the count can still be read after that logger has been replaced.
  auto output = std::make_shared<PrintingOutput>();
  std::unique_ptr<AppLogger> previous = replaceLog(AppLogger::fileBacked(output));
  log().setVerbose(true);
  output->calls_ = 0;

  FdCapture err(STDERR_FILENO, stderr);
  qDebug("outer");
  const QByteArray console = err.finish();
  replaceLog(std::move(previous));

  EXPECT_EQ(output->calls_, 1);
  EXPECT_EQ(console, QByteArray("printed while logging\n"));
}

TEST_F(PrintHookTest, PrintFromAnotherThreadGoesToStderr) {
  log().setVerbose(true);
  capture_.clear();
  FdCapture err(STDERR_FILENO, stderr);
  std::thread worker([] { qDebug("from worker"); });
  // Joining first guarantees that the worker has printed before the captured text is read.
  worker.join();
  const QByteArray console = err.finish();
  EXPECT_TRUE(capture_.events().isEmpty());
  EXPECT_EQ(console, QByteArray("from worker\n"));
}

TEST_F(PrintHookTest, RemovingTheHookStopsLogging) {
  log().setVerbose(true);
  capture_.clear();
  removePrintHook();
  FdCapture err(STDERR_FILENO, stderr);
  qDebug("plain");
  // The text is ignored here; the capture just keeps it off the test console.
  err.finish();
  EXPECT_TRUE(capture_.events().isEmpty());
}

using PrintHookDeathTest = PrintHookTest;

TEST_F(PrintHookDeathTest, FatalStillAborts) {
  // The child re-runs the test binary instead of forking a process that already runs Qt threads.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(qFatal("fatal %s", "stop"), "fatal stop");
  // Puts the earlier style back, since the flag is global and would affect later death tests.
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace voxpile
