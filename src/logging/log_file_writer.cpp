/*
 * Collects formatted log lines in memory and appends them to a file that is replaced when it grows
 * too large. Events enter through output(), and writeBuffered() is where their text reaches the
 * file. checkSize() hands an oversized file to rotate(), which moves it aside and opens the file
 * anew, also when the rename fails. Once flush() has set closed_, output() and checkSize() do
 * nothing.
 */
#include "logging/log_file_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "logging/log_location.h"

namespace voxpile {
namespace {

void printToConsole(const QString& text) {
  const QByteArray bytes = QStringLiteral("log file: %1\n").arg(text).toLocal8Bit();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

// A time of 2024-05-01 12:00:00.123 gives "2024-05-01-12-00-00-123.log".
QString rotatedFileName(const QDateTime& time) {
  const QDate date = time.date();
  return QString::number(date.year()) +
         time.toString(QStringLiteral("-MM-dd-hh-mm-ss-zzz")) + QStringLiteral(".log");
}

}  // namespace

LogFileWriter::LogFileWriter(QString directory, QString headerText)
    : directory_(std::move(directory)),
      header_(headerText.toUtf8() + '\n'),
      file_(directory_ + QLatin1Char('/') + kLatestLogFileName) {
  QDir().mkpath(directory_);
  checkSize();
  // checkSize() may already have rotated and opened the file, and a second open() on an open QFile
  // fails.
  if (!file_.isOpen()) open();
}

LogFileWriter::~LogFileWriter() {
  if (!closed_) writeBuffered();
}

QString LogFileWriter::filePath() const { return file_.fileName(); }

void LogFileWriter::open() {
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
    printToConsole(QStringLiteral("cannot open %1: %2").arg(file_.fileName(), file_.errorString()));
    return;
  }
  file_.write(header_);
  file_.flush();
}

void LogFileWriter::output(const LogOutputEvent& event) {
  if (closed_) return;
  for (const QString& line : event.lines) {
    buffer_.append(line.toUtf8());
    buffer_.append('\n');
  }
  // Tested before this event is counted: with 2000 waiting, the next one is appended and all 2001
  // are written.
  const bool full = bufferedEvents_ >= kMaxBufferedEvents;
  ++bufferedEvents_;
  if (event.level >= LogLevel::Warning || full) writeBuffered();
}

void LogFileWriter::writeBuffered() {
  if (buffer_.isEmpty()) return;
  if (file_.isOpen()) {
    file_.write(buffer_);
    file_.flush();
  }
  // Cleared even when the file is not open, so that text is dropped rather than held for a later
  // open().
  buffer_.clear();
  bufferedEvents_ = 0;
}

void LogFileWriter::checkSize() {
  if (closed_) return;
  const QFileInfo info(file_.fileName());
  if (!info.exists() || info.size() <= kRotateAboveBytes) return;
  rotate();
}

void LogFileWriter::rotate() {
  // Buffered lines go out before the close so that they land in the file being renamed.
  writeBuffered();
  file_.close();
  const QString target =
      directory_ + QLatin1Char('/') + rotatedFileName(QDateTime::currentDateTime());
  // QFile::rename() does not overwrite, so an existing target also takes the failure path; the
  // next checkSize() then tries again.
  if (!QFile::rename(file_.fileName(), target)) {
    reopenAfterFailure(QStringLiteral("cannot rename %1 to %2").arg(file_.fileName(), target));
    return;
  }
  open();
  deleteOldRotatedFiles();
}

void LogFileWriter::deleteOldRotatedFiles() {
  QFileInfoList rotated;
  const QFileInfoList entries = QDir(directory_).entryInfoList(
      {QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.fileName() != kLatestLogFileName) rotated.append(entry);
  }
  if (rotated.size() <= kRetainedFiles) return;
  std::sort(rotated.begin(), rotated.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.lastModified() < b.lastModified();
  });
  // The oldest files come first after the sort: with 12 of them the loop removes indexes 0 and 1
  // and leaves 10.
  for (qsizetype i = 0; i < rotated.size() - kRetainedFiles; ++i) {
    if (!QFile::remove(rotated.at(i).filePath())) {
      printToConsole(QStringLiteral("cannot delete %1").arg(rotated.at(i).filePath()));
    }
  }
}

void LogFileWriter::reopenAfterFailure(const QString& what) {
  printToConsole(what);
  file_.close();
  open();
}

QCoro::Task<void> LogFileWriter::flush() {
  if (closed_) co_return;
  writeBuffered();
  closed_ = true;
  file_.close();
}

QCoro::Task<void> flushLogs() {
  QCoro::Task<void> flushing = log().flush();
  co_await flushing;
}

}  // namespace voxpile
