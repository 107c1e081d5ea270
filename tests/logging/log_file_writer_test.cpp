/*
 * Exercises a log writer on real files in a temporary directory, and the helpers that choose the
 * log directory and build the session header. Events go in through output and wait in a buffer
 * until a warning or error, a full buffer, writeBuffered or flush sends them to latest.log. When
 * that file exceeds the size limit, at opening or at checkSize, it is renamed after the current
 * time, a new latest.log starts with the header, and old rotated files are pruned. The tests check
 * this by reading the files back while the writer is still alive.
 */
#include "logging/log_file_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "logging/log_location.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using ::testing::ElementsAre;

// Has no newline at its end; the writer adds one, so the expected texts below append it
// themselves.
const QString kHeader = u"# app=voxpile version=1+2\n# qt=6.4.2"_s;

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT returns from this helper alone, not from the calling test, and such assertions
// need a function returning void.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

LogOutputEvent event(LogLevel level, const QString& line) { return {level, {line}}; }

// Lists the .log files apart from latest.log, sorted by name. Anything without that suffix is left
// out.
QStringList rotatedFiles(const QString& dir) {
  QStringList names = QDir(dir).entryList({u"*.log"_s}, QDir::Files, QDir::Name);
  names.removeAll(u"latest.log"_s);
  return names;
}

class LogFileWriterTest : public ::testing::Test {
 protected:
  QString latest() const { return dir_.path() + u"/latest.log"_s; }
  QTemporaryDir dir_;
};

TEST_F(LogFileWriterTest, BuffersInfoAndWritesWarningsAtOnceWithWhatCameBefore) {
  LogFileWriter writer(dir_.path(), kHeader);
  writer.output(event(LogLevel::Info, u"first"_s));
  // The header is in the file as soon as the writer is constructed, while the info event is still
  // waiting in the buffer.
  EXPECT_EQ(readAll(latest()), kHeader.toUtf8() + "\n");

  writer.output({LogLevel::Warning, {u"second"_s, u"    error: boom"_s}});
  // The warning takes the buffered line along and lands after it, so the file keeps the order in
  // which events arrived.
  EXPECT_EQ(readAll(latest()), kHeader.toUtf8() + "\nfirst\nsecond\n    error: boom\n");

  writer.output(event(LogLevel::Debug, u"third"_s));
  writer.writeBuffered();
  EXPECT_TRUE(readAll(latest()).endsWith("boom\nthird\n"));
}

TEST_F(LogFileWriterTest, WritesTheBufferWhenAnEventArrivesWithTwoThousandWaiting) {
  LogFileWriter writer(dir_.path(), kHeader);
  // Fills the buffer to its limit without exceeding it, so nothing has been written yet. The event
  // after the loop finds it full, and both the waiting lines and the new one reach the file.
  for (int i = 0; i < LogFileWriter::kMaxBufferedEvents; ++i) {
    writer.output(event(LogLevel::Info, u"line %1"_s.arg(i)));
  }
  EXPECT_FALSE(readAll(latest()).contains("line 0\n"));
  writer.output(event(LogLevel::Info, u"line 2000"_s));
  const QByteArray text = readAll(latest());
  EXPECT_TRUE(text.contains("line 0\n"));
  EXPECT_TRUE(text.endsWith("line 2000\n"));
}

TEST_F(LogFileWriterTest, EveryOpeningAppendsTheHeaderBlock) {
  writeBytes(latest(), "earlier run\n");
  {
    LogFileWriter writer(dir_.path(), kHeader);
    writer.output(event(LogLevel::Error, u"failed"_s));
  }
  EXPECT_EQ(readAll(latest()), "earlier run\n" + kHeader.toUtf8() + "\nfailed\n");
}

TEST_F(LogFileWriterTest, RotatesAFileAboveTheLimitAtTheNextCheck) {
  LogFileWriter writer(dir_.path(), kHeader);
  // The header is there already; fill the file to exactly the limit: no rotation yet.
  const qint64 headerSize = QFileInfo(latest()).size();
  // The writer ends the line with a newline, hence the extra minus one: header size + (limit -
  // header size - 1) + 1 gives exactly the limit. The event is at info level, so writeBuffered is
  // needed before the size can be measured.
  writer.output({LogLevel::Info, {QString(LogFileWriter::kRotateAboveBytes - headerSize - 1, 'x')}});
  writer.writeBuffered();
  ASSERT_EQ(QFileInfo(latest()).size(), LogFileWriter::kRotateAboveBytes);
  writer.checkSize();
  EXPECT_TRUE(rotatedFiles(dir_.path()).isEmpty());

  // An empty line adds just its newline, and the warning level gets it into the file without a
  // writeBuffered call.
  writer.output(event(LogLevel::Warning, QString()));  // one more byte: 5,242,881
  ASSERT_EQ(QFileInfo(latest()).size(), LogFileWriter::kRotateAboveBytes + 1);
  writer.checkSize();

  const QStringList rotated = rotatedFiles(dir_.path());
  ASSERT_EQ(rotated.size(), 1);
  // year-month-day-hour-minute-second-millisecond, local time of the rotation
  const QRegularExpression name(u"^(\\d{4})-(\\d\\d)-(\\d\\d)-(\\d\\d)-(\\d\\d)-(\\d\\d)-(\\d{3})\\.log$"_s);
  const QRegularExpressionMatch match = name.match(rotated.first());
  ASSERT_TRUE(match.hasMatch()) << rotated.first().toStdString();
  // Removes the four characters of ".log" before parsing. The minute of tolerance below allows for
  // a slow run.
  const QDateTime when = QDateTime::fromString(rotated.first().chopped(4), u"yyyy-MM-dd-hh-mm-ss-zzz"_s);
  EXPECT_LT(qAbs(when.secsTo(QDateTime::currentDateTime())), 60);
  EXPECT_EQ(QFileInfo(dir_.path() + u"/"_s + rotated.first()).size(),
            LogFileWriter::kRotateAboveBytes + 1);

  // After the rotation the writer carries on in a new latest.log that begins with the header
  // again.
  writer.output(event(LogLevel::Warning, u"after"_s));
  EXPECT_EQ(readAll(latest()), kHeader.toUtf8() + "\nafter\n");
}

TEST_F(LogFileWriterTest, AnOversizedFileIsRotatedAtOpening) {
  writeBytes(latest(), QByteArray(LogFileWriter::kRotateAboveBytes + 1, 'y'));
  LogFileWriter writer(dir_.path(), kHeader);
  EXPECT_EQ(rotatedFiles(dir_.path()).size(), 1);
  EXPECT_EQ(readAll(latest()), kHeader.toUtf8() + "\n");
}

TEST_F(LogFileWriterTest, KeepsTheTenNewestRotatedFiles) {
  // Eleven rotated files, the oldest by modification time first; names deliberately not in age
  // order, so only the time can tell them apart.
  const QDateTime base = QDateTime::currentDateTime().addDays(-30);
  for (int i = 0; i < 11; ++i) {
    // Numbers run against age: i = 0 creates old-10 with the earliest time, i = 10 creates old-00
    // with the latest. Sorting by name would therefore remove the wrong files.
    const QString path = dir_.path() + u"/old-%1.log"_s.arg(10 - i, 2, 10, QLatin1Char('0'));
    writeBytes(path, "old\n");
    QFile file(path);
    // Opening for reading and writing keeps the content, and setFileTime needs an open file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime));
  }
  writeBytes(dir_.path() + u"/notes.txt"_s, "not a log");
  // Opening the writer rotates this oversized file, which makes twelve rotated files in all, so
  // two must go to get down to ten.
  writeBytes(latest(), QByteArray(LogFileWriter::kRotateAboveBytes + 1, 'z'));

  LogFileWriter writer(dir_.path(), kHeader);

  const QStringList rotated = rotatedFiles(dir_.path());
  EXPECT_EQ(rotated.size(), 10);
  // The two oldest (old-10 and old-09) are gone; the new rotation and the others remain.
  EXPECT_FALSE(rotated.contains(u"old-10.log"_s));
  EXPECT_FALSE(rotated.contains(u"old-09.log"_s));
  EXPECT_TRUE(rotated.contains(u"old-08.log"_s));
  EXPECT_TRUE(rotated.contains(u"old-00.log"_s));
  EXPECT_TRUE(QFile::exists(dir_.path() + u"/notes.txt"_s));
}

TEST_F(LogFileWriterTest, FlushWritesOutClosesAndDropsLaterEvents) {
  LogFileWriter writer(dir_.path(), kHeader);
  writer.output(event(LogLevel::Info, u"kept"_s));
  // Drives the flush coroutine to its end, after which the writer is closed. Even an error, which
  // would otherwise be written at once, is then dropped.
  QCoro::waitFor(writer.flush());
  writer.output(event(LogLevel::Error, u"lost"_s));
  EXPECT_EQ(readAll(latest()), kHeader.toUtf8() + "\nkept\n");
  EXPECT_TRUE(writer.isClosed());
}

TEST(LogLocationTest, SkipsAnUnwritableCandidateAndFallsBackToTheWorkingDirectory) {
  QTemporaryDir dir;
  // A plain file where a directory should be cannot hold a log directory.
  writeBytes(dir.path() + u"/blocked"_s, "file");
  const QString blocked = dir.path() + u"/blocked/log"_s;
  const QString temp = dir.path() + u"/tmp/voxpile/log"_s;

  // The second member is the position of the chosen candidate: blocked is 0, temp is 1. The
  // missing directories are created on the way, and the probe file used to test writing must not
  // remain.
  EXPECT_EQ(resolveLogDirectory({blocked, temp}), (LogLocation{temp, 1}));
  EXPECT_TRUE(QFileInfo(temp).isDir());
  EXPECT_FALSE(QFile::exists(temp + u"/.write_probe"_s));
  // When no candidate works, the working directory counts as one past the last candidate, so a
  // list of one also gives 1.
  EXPECT_EQ(resolveLogDirectory({blocked}), (LogLocation{QDir::currentPath() + u"/log"_s, 1}));
}

TEST(LogLocationTest, SessionHeaderHasTenLinesInOrder) {
  const QStringList header = buildSessionHeader({u"/somewhere/log"_s, 2});
  ASSERT_EQ(header.size(), 10);
  // Compared as prefixes, because most of the values depend on the machine that runs the test.
  const QStringList keys = {u"app=voxpile version="_s, u"qt="_s, u"os=linux "_s, u"arch=linux_"_s,
                            u"processors="_s, u"locale="_s, u"tz="_s, u"exe="_s, u"cwd="_s,
                            u"log_dir=/somewhere/log fallback_index=2"_s};
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(header[i].startsWith(keys[i])) << header[i].toStdString();
  }
  EXPECT_EQ(header[1], u"qt="_s + QString::fromLatin1(qVersion()));
#if defined(__x86_64__)
  EXPECT_EQ(header[3], u"arch=linux_x64"_s);
#endif
  // Each line gets a "# " prefix and the lines are joined without a final newline, the same shape
  // as kHeader above.
  EXPECT_THAT(sessionHeaderText({u"a=1"_s, u"b=2"_s}), u"# a=1\n# b=2"_s);
}

}  // namespace
}  // namespace voxpile
