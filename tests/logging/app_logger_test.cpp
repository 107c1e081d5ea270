/*
 * Checks what the logger hands to its output for each call, and how the global logger is swapped.
 * Most tests log into a recording output and compare the events it kept: an event has a level and
 * lines, first the main line, then those of the error and the stack trace. An error or fatal
 * message is followed by a second event that repeats the recent ones from a ring. Later tests
 * cover outputs whose flush fails, console output through a captured stdout, and the capture
 * helper that stands in for the global logger.
 */
#include "logging/app_logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QVariantMap>
#include <stdexcept>

#include "logging/fd_capture.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;

// Matching only the end of a line leaves out the timestamp, which differs from run to run.
MATCHER_P(LineEndsWith, suffix, "") { return arg.endsWith(QString(suffix)); }
MATCHER_P(LineStartsWith, prefix, "") { return arg.startsWith(QString(prefix)); }

// A file output that keeps every event and counts flushes.
class RecordingOutput : public LogOutput {
 public:
  void output(const LogOutputEvent& event) override { events_.append(event); }
  QCoro::Task<void> flush() override {
    ++flushes_;
    co_return;
  }

  QList<LogOutputEvent> events_;
  int flushes_ = 0;
};

// The message text of a main line, without timestamp, level and category.
QString messageOf(const QString& line) { return line.mid(line.indexOf(u"msg=")); }

class LogAppLoggerTest : public ::testing::Test {
 protected:
  // The logger is built with the fixture's members, before SetUp() runs. The redaction test
  // therefore needs HOME to be read after the logger is made.
  void SetUp() override {
    savedHome_ = qgetenv("HOME");
    qputenv("HOME", "/srv/operator");
  }
  void TearDown() override { qputenv("HOME", savedHome_); }

  std::shared_ptr<RecordingOutput> file_ = std::make_shared<RecordingOutput>();
  std::unique_ptr<AppLogger> logger_ = AppLogger::fileBacked(file_);
  QByteArray savedHome_;
};

// Paths are shortened in the message and in fields, also inside nested maps and lists. /home/bob/x
// becomes ~/x although HOME is /srv/operator, so other users' homes are covered too. The error and
// stack trace keep their full paths.
TEST_F(LogAppLoggerTest, RedactsMessageAndFieldsButNotErrorOrStackTrace) {
  logger_->warn(u"cannot open /srv/operator/a.wav", u"audio",
                {{u"path"_s, u"/srv/operator/a.wav"_s},
                 {u"all"_s, QVariantMap{{u"k"_s, QStringList{u"/home/bob/x"_s}}}},
                 {u"size"_s, 12}},
                u"/srv/operator/a.wav: no such file"_s, u"#0 /srv/operator/lib.so"_s);
  ASSERT_EQ(file_->events_.size(), 1);
  const LogOutputEvent& event = file_->events_[0];
  EXPECT_EQ(event.level, LogLevel::Warning);
  ASSERT_EQ(event.lines.size(), 3);
  EXPECT_EQ(messageOf(event.lines[0]),
            uR"(msg="cannot open ~/a.wav" path="~/a.wav" all="{k: [~/x]}" size=12)"_s);
  EXPECT_EQ(event.lines[1], u"    error: /srv/operator/a.wav: no such file"_s);
  EXPECT_EQ(event.lines[2], u"    #0 /srv/operator/lib.so"_s);
}

TEST_F(LogAppLoggerTest, StampsEventsWithTheCurrentTime) {
  const QString before = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  logger_->info(u"now", u"x");
  const QString after = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  // ISO timestamps of the same shape sort as text; the logged one may carry microseconds.
  const QString stamp = file_->events_[0].lines[0].section(QLatin1Char(' '), 0, 0);
  // 23 characters reach down to the milliseconds: 10 for the date, 1 for the T and 12 for the
  // time. Cutting there drops microseconds, which would upset the comparison within the same
  // millisecond.
  EXPECT_LE(before.left(23), stamp.left(23));
  EXPECT_GE(after.left(23), stamp.left(23));
  EXPECT_TRUE(stamp.endsWith(QLatin1Char('Z')));
}

TEST_F(LogAppLoggerTest, DefaultThresholdIsInfoAndVerboseLowersItToTrace) {
  EXPECT_FALSE(logger_->isEnabled(LogLevel::Trace));
  EXPECT_FALSE(logger_->isEnabled(LogLevel::Debug));
  EXPECT_TRUE(logger_->isEnabled(LogLevel::Info));
  EXPECT_TRUE(logger_->isEnabled(LogLevel::Fatal));

  logger_->debug(u"hidden", u"x");
  EXPECT_TRUE(file_->events_.isEmpty());

  logger_->setVerbose(true);
  EXPECT_TRUE(logger_->isEnabled(LogLevel::Trace));
  logger_->debug(u"shown", u"x");
  logger_->setVerbose(false);
  logger_->debug(u"hidden again", u"x");

  // Three events: each setVerbose() call logs its own info line, and "shown" lies between them.
  // Neither "hidden" message got through.
  ASSERT_EQ(file_->events_.size(), 3);
  EXPECT_EQ(file_->events_[0].level, LogLevel::Info);
  EXPECT_THAT(file_->events_[0].lines,
              ElementsAre(LineEndsWith(
                  uR"( INFO  boot      msg="log level updated" verbose=true level="trace")"_s)));
  EXPECT_EQ(file_->events_[1].level, LogLevel::Debug);
  EXPECT_THAT(file_->events_[1].lines, ElementsAre(LineEndsWith(uR"(msg="shown")"_s)));
  EXPECT_THAT(file_->events_[2].lines,
              ElementsAre(LineEndsWith(uR"(verbose=false level="info")"_s)));
}

TEST_F(LogAppLoggerTest, ErrorIsFollowedByAContextDumpEndingWithThatError) {
  logger_->info(u"one", u"x");
  logger_->warn(u"two", u"x");
  logger_->error(u"three", u"x", {}, u"broken"_s);

  // The three messages and then the dump, which arrives as an event of its own.
  ASSERT_EQ(file_->events_.size(), 4);
  const QStringList errorLines = file_->events_[2].lines;
  EXPECT_EQ(file_->events_[2].level, LogLevel::Error);
  EXPECT_THAT(errorLines, ElementsAre(LineEndsWith(u"msg=\"three\""_s), u"    error: broken"_s));

  const LogOutputEvent& dump = file_->events_[3];
  EXPECT_EQ(dump.level, LogLevel::Fatal);
  // The header counts events, not lines: three entries fill four lines because the error has two,
  // and the header and footer make six.
  ASSERT_EQ(dump.lines.size(), 6);
  EXPECT_EQ(dump.lines[0], u"--- CONTEXT DUMP (3 entries) ---"_s);
  EXPECT_EQ(dump.lines[1], file_->events_[0].lines[0]);
  EXPECT_EQ(dump.lines[2], file_->events_[1].lines[0]);
  EXPECT_EQ(dump.lines.mid(3, 2), errorLines);
  EXPECT_EQ(dump.lines[5], u"--- END CONTEXT DUMP ---"_s);

  // The dump emptied the ring: the next error repeats only itself.
  logger_->error(u"four", u"x");
  // Two more events, the error at index 4 and its dump at index 5.
  ASSERT_EQ(file_->events_.size(), 6);
  EXPECT_EQ(file_->events_[5].lines,
            QStringList({u"--- CONTEXT DUMP (1 entries) ---"_s, file_->events_[4].lines[0],
                         u"--- END CONTEXT DUMP ---"_s}));
}

// 250 messages and the error make 251 events, so the oldest 51 drop out and the dump begins with
// "52". The debug message must not take a place in the ring, or it would begin with "53".
TEST_F(LogAppLoggerTest, RingKeepsTheLastTwoHundredEvents) {
  for (int i = 1; i <= 250; ++i) logger_->info(QString::number(i), u"x");
  logger_->debug(u"below threshold", u"x");
  logger_->error(u"failed", u"x");

  const QStringList dump = file_->events_.last().lines;
  // 200 entries of one line each, plus the header and the footer.
  ASSERT_EQ(dump.size(), 202);
  EXPECT_EQ(dump.first(), u"--- CONTEXT DUMP (200 entries) ---"_s);
  EXPECT_THAT(dump[1], LineEndsWith(u"msg=\"52\""_s));
  EXPECT_THAT(dump[199], LineEndsWith(u"msg=\"250\""_s));
  EXPECT_THAT(dump[200], LineEndsWith(u"msg=\"failed\""_s));
}

TEST_F(LogAppLoggerTest, FatalDumpsToo) {
  logger_->info(u"before", u"x");
  // fatal() takes no category; its line comes out under "app".
  logger_->fatal(u"giving up", u"disk full"_s, u"#0 main"_s);
  ASSERT_EQ(file_->events_.size(), 3);
  EXPECT_EQ(file_->events_[1].level, LogLevel::Fatal);
  EXPECT_THAT(file_->events_[1].lines,
              ElementsAre(LineEndsWith(u" FATAL app       msg=\"giving up\""_s),
                          u"    error: disk full"_s, u"    #0 main"_s));
  EXPECT_EQ(file_->events_[2].lines.first(), u"--- CONTEXT DUMP (2 entries) ---"_s);
}

// After the first flush the logger lets go of its output: later messages don't reach it, not even
// an error with its dump, and a second flush doesn't touch it.
TEST_F(LogAppLoggerTest, FlushFlushesTheFileThenForgetsIt) {
  logger_->info(u"kept", u"x");
  waitOrThrow(logger_->flush());
  EXPECT_EQ(file_->flushes_, 1);
  logger_->info(u"lost", u"x");
  logger_->error(u"lost too", u"x");
  ASSERT_EQ(file_->events_.size(), 1);
  EXPECT_THAT(file_->events_[0].lines, ElementsAre(LineEndsWith(u"msg=\"kept\""_s)));
  waitOrThrow(logger_->flush());
  EXPECT_EQ(file_->flushes_, 1);
}

// Fails either before its flush starts or once it is awaited.
class FailingOutput : public LogOutput {
 public:
  explicit FailingOutput(bool throwsAtOnce) : throwsAtOnce_(throwsAtOnce) {}
  void output(const LogOutputEvent&) override {}
  QCoro::Task<void> flush() override {
    // This function has no co_return, so it is an ordinary function and the exception leaves the
    // call itself, before there is a task to await.
    if (throwsAtOnce_) throw std::runtime_error("flush failed at once");
    return failLater();
  }

 private:
  static QCoro::Task<void> failLater() {
    throw std::runtime_error("flush failed later");
    // Never reached, but it makes the function a coroutine. The exception is then stored in the
    // task and thrown when that is awaited; without this line both cases would throw at once.
    co_return;
  }
  bool throwsAtOnce_;
};

TEST(LogFlush, NeverThrowsWhenTheOutputFails) {
  for (const bool atOnce : {true, false}) {
    std::unique_ptr<AppLogger> logger =
        AppLogger::fileBacked(std::make_shared<FailingOutput>(atOnce));
    // flush() has to swallow both kinds of failure, since waitOrThrow() would pass on an exception
    // held in the task.
    EXPECT_NO_THROW(waitOrThrow(logger->flush())) << atOnce;
  }
}

TEST(LogConsole, WritesLinesToStdoutWithoutContextDump) {
  std::unique_ptr<AppLogger> logger = AppLogger::consoleOnly();
  FdCapture capture(STDOUT_FILENO, stdout);
  logger->info(u"hello", u"x", {{u"n"_s, 1}});
  logger->error(u"bad", u"x", {}, u"why"_s);
  waitOrThrow(logger->flush());
  logger->info(u"still printed after flush", u"x");
  const QStringList lines = QString::fromUtf8(capture.finish()).split(QLatin1Char('\n'));
  // The exact list shows that the error brought no dump and that flushing doesn't silence the
  // console. The empty last element comes from the newline that ends the output.
  EXPECT_THAT(lines, ElementsAre(LineEndsWith(u"msg=\"hello\" n=1"_s),
                                 LineEndsWith(u"msg=\"bad\""_s), u"    error: why"_s,
                                 LineEndsWith(u"msg=\"still printed after flush\""_s), u""_s));
}

TEST(LogGlobal, ReplaceLogInstallsTheNextLoggerAndReturnsThePrevious) {
  AppLogger& original = log();
  EXPECT_EQ(&log(), &original);
  std::unique_ptr<AppLogger> next = AppLogger::consoleOnly();
  AppLogger* nextAddress = next.get();
  // The caller now owns the earlier logger and must keep it alive to be able to put it back.
  std::unique_ptr<AppLogger> previous = replaceLog(std::move(next));
  EXPECT_EQ(previous.get(), &original);
  EXPECT_EQ(&log(), nextAddress);
  // Puts the original back. The returned logger is destroyed at the end of this statement, so only
  // its address is compared.
  EXPECT_EQ(replaceLog(std::move(previous)).get(), nextAddress);
  EXPECT_EQ(&log(), &original);
}

TEST(LogCaptureSupport, RecordsGlobalLinesAndRestoresThePreviousLogger) {
  AppLogger& original = log();
  {
    LogCapture capture;
    EXPECT_NE(&log(), &original);
    log().info(u"captured", u"x");
    log().error(u"failed", u"x");
    // The info line, the error and the error's dump.
    ASSERT_EQ(capture.events().size(), 3);
    EXPECT_EQ(capture.events()[2].level, LogLevel::Fatal);
    EXPECT_THAT(capture.lines().first(), LineEndsWith(u"msg=\"captured\""_s));
    EXPECT_THAT(capture.lines(), ::testing::Contains(LineStartsWith(u"--- CONTEXT DUMP"_s)));
    capture.clear();
    EXPECT_TRUE(capture.lines().isEmpty());
    waitOrThrow(log().flush());
    EXPECT_EQ(capture.flushCount(), 1);
  }
  // Leaving the block destroyed the capture, which put the earlier logger back.
  EXPECT_EQ(&log(), &original);
}

}  // namespace
}  // namespace voxpile
