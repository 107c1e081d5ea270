// The rotating log file: "latest.log" in the log directory.
//
// Lines are appended in batches. Info and lower wait in a buffer that is written by
// writeBuffered() (every 2 seconds in the program), or at once when an event arrives while 2000 are already waiting; a warning or worse is written
// immediately together with everything buffered before it. Each time the file is opened it gets
// the session header block. At opening and at every checkSize() (every 60 seconds in the program)
// the size is checked: above
// 5,242,880 bytes the file is closed, renamed to "<year>-<MM>-<dd>-<hh>-<mm>-<ss>-<zzz>.log"
// (local time) and a fresh "latest.log" begins; then only the 10 newest rotated files are kept.
// A failure to check or rotate is printed to stderr and the file is closed and opened again.
//
// The writer owns no timers: whoever installs it drives writeBuffered() and checkSize() (see
// startLogFileWriter in the application layer).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "logging/app_logger.h"

namespace voxpile {

class LogFileWriter final : public LogOutput {
 public:
  static constexpr qint64 kFlushIntervalMs = 2000;
  static constexpr qint64 kSizeCheckIntervalMs = 60'000;
  static constexpr qint64 kRotateAboveBytes = 5'242'880;
  static constexpr int kMaxBufferedEvents = 2000;
  static constexpr int kRetainedFiles = 10;

  // Opens directory/latest.log for appending (after rotating a file that is already too large).
  LogFileWriter(QString directory, QString headerText);
  ~LogFileWriter() override;
  LogFileWriter(const LogFileWriter&) = delete;
  LogFileWriter& operator=(const LogFileWriter&) = delete;

  void output(const LogOutputEvent& event) override;
  // Writes what is buffered and closes the file; later events are dropped.
  QCoro::Task<void> flush() override;

  QString filePath() const;
  bool isClosed() const { return closed_; }
  // Writes the buffer to the file.
  void writeBuffered();
  // Rotates when the file has grown past the limit.
  void checkSize();

 private:
  void open();
  void rotate();
  void deleteOldRotatedFiles();
  void reopenAfterFailure(const QString& what);

  QString directory_;
  QByteArray header_;
  QFile file_;
  QByteArray buffer_;
  int bufferedEvents_ = 0;
  bool closed_ = false;
};

// The global logger's flush: writes out and closes the log file (used as an exit step).
QCoro::Task<void> flushLogs();

}  // namespace voxpile
