/*
 * Checks how the boot log is set up: which directory it lands in, what the first lines say, and
 * when lines reach the disk. Each test hands bootstrapLogging a list of candidate directories in a
 * temporary place, then moves a manual clock and reads the log files back. The logger and the boot
 * trace are shared by the whole process, so the fixture resets both around each test.
 */
#include "app/bootstrap_logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/manual_scheduler.h"
#include "logging/app_logger.h"
#include "logging/boot_trace.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A file that cannot be opened gives an empty list, the same as an empty file.
QStringList fileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  // Splitting "a\nb\n" yields a third, empty piece after the last newline, which is not a line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The messages of the main lines, without timestamp, level and category.
QStringList messages(const QStringList& lines) {
  QStringList out;
  static const QRegularExpression msg(uR"re(msg="([^"]*)")re"_s);
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = msg.match(line);
    // Header lines start with # and are skipped even if they contain a msg field.
    if (match.hasMatch() && !line.startsWith(u'#')) out.append(match.captured(1));
  }
  return out;
}

class BootstrapLoggingTest : public ::testing::Test {
 protected:
  // Starts from a console-only logger and keeps the one it replaced, to be put back in TearDown.
  void SetUp() override {
    BootTrace::instance().resetForTesting();
    previous_ = replaceLog(AppLogger::consoleOnly());
  }
  void TearDown() override {
    // Flushes while the test's logger is still installed, since pending lines belong to it.
    QCoro::waitFor(log().flush());
    replaceLog(std::move(previous_));
    BootTrace::instance().resetForTesting();
  }

  QTemporaryDir dir_;
  ManualScheduler scheduler_;
  std::unique_ptr<AppLogger> previous_;
};

// The first ten lines are the session header; the boot messages follow once the flush is due.
TEST_F(BootstrapLoggingTest, LogsBootStepsOneToFourUnderTheHeaderAndFlushesEveryTwoSeconds) {
  const QString logDir = dir_.path() + u"/support/log"_s;
  const LogSession session = waitOrThrow(bootstrapLogging(scheduler_, {logDir}));
  EXPECT_EQ(session.location, (LogLocation{logDir, 0}));
  ASSERT_EQ(session.headerLines.size(), 10);

  const QString latest = logDir + u"/latest.log"_s;
  // Info lines wait for the 2-second flush.
  EXPECT_EQ(fileLines(latest).size(), 10);
  // One millisecond short of the flush, the file must still hold just the header.
  scheduler_.advance(1999);
  EXPECT_EQ(fileLines(latest).size(), 10);
  scheduler_.advance(1);

  const QStringList lines = fileLines(latest);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[i], u"# "_s + session.headerLines[i]);
  const QStringList boot = messages(lines);
  // Checked before indexing; the message is the whole log, to show which step is missing or extra.
  ASSERT_EQ(boot.size(), 12) << lines.join(u'\n').toStdString();
  EXPECT_EQ(boot[0], u"BOOT 01 log_ready start"_s);
  EXPECT_EQ(boot[1], u"log directory resolved"_s);
  EXPECT_EQ(boot[2], u"BOOT 01 log_ready ok"_s);
  EXPECT_EQ(boot[3], u"BOOT 02 platform start"_s);
  EXPECT_EQ(boot[4], u"platform snapshot"_s);
  EXPECT_EQ(boot[6], u"BOOT 03 runtime_env_probe start"_s);
  EXPECT_EQ(boot[7], u"runtime environment probe"_s);
  EXPECT_EQ(boot[9], u"BOOT 04 storage_probe start"_s);
  EXPECT_EQ(boot[10], u"storage probe"_s);
  EXPECT_EQ(boot[11], u"BOOT 04 storage_probe ok"_s);

  const QString all = lines.join(u'\n');
  EXPECT_THAT(all.toStdString(), HasSubstr("fallback_index=0 mode=\"debug\""));
  EXPECT_THAT(all.toStdString(), HasSubstr("os=\"linux\""));
  EXPECT_THAT(all.toStdString(), HasSubstr(("qt=\"" + QString::fromLatin1(qVersion()) + "\"")
                                               .toStdString()));
  // The test executable's directory holds the library it links.
  EXPECT_THAT(all.toStdString(), HasSubstr("libvoxpile_app.so"));

  // A warning does not wait.
  log().warn(u"something odd"_s, u"boot"_s);
  EXPECT_THAT(fileLines(latest).last().toStdString(), HasSubstr("something odd"));
}

TEST_F(BootstrapLoggingTest, AnUnwritableFirstCandidateMovesTheLogToTheSecond) {
  // A plain file named support stands where the first candidate needs a directory, so support/log
  // cannot be created and the second is taken, with index 1.
  QFile blocker(dir_.path() + u"/support"_s);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString second = dir_.path() + u"/tmp/voxpile/log"_s;
  const LogSession session =
      waitOrThrow(bootstrapLogging(scheduler_, {dir_.path() + u"/support/log"_s, second}));
  EXPECT_EQ(session.location, (LogLocation{second, 1}));
  EXPECT_THAT(session.headerLines.last().toStdString(), HasSubstr("fallback_index=1"));
  EXPECT_TRUE(QFile::exists(second + u"/latest.log"_s));
}

TEST_F(BootstrapLoggingTest, TheSizeCheckRunsEveryMinute) {
  const QString logDir = dir_.path() + u"/log"_s;
  waitOrThrow(bootstrapLogging(scheduler_, {logDir}));
  // The message alone is as long as the rotation limit, so the rest of the line takes the file
  // over it. The check at 60,000 ms then leaves two log files, where 59,999 ms still shows one.
  log().warn(QString(LogFileWriter::kRotateAboveBytes, u'x'), u"boot"_s);
  scheduler_.advance(59'999);
  EXPECT_EQ(QDir(logDir).entryList({u"*.log"_s}, QDir::Files).size(), 1);
  scheduler_.advance(1);
  EXPECT_EQ(QDir(logDir).entryList({u"*.log"_s}, QDir::Files).size(), 2);
}

}  // namespace
}  // namespace voxpile
