// Redirects stdout or stderr into a temporary file for the lifetime of the object, so a test can
// read what was written to the real console.
#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>

namespace voxpile {

class FdCapture {
 public:
  // `fd` is STDOUT_FILENO or STDERR_FILENO; `stream` the matching stdio stream.
  FdCapture(int fd, std::FILE* stream) : fd_(fd), stream_(stream) {
    file_.open();
    std::fflush(stream_);
    saved_ = ::dup(fd_);
    ::dup2(file_.handle(), fd_);
  }
  ~FdCapture() { restore(); }
  FdCapture(const FdCapture&) = delete;
  FdCapture& operator=(const FdCapture&) = delete;

  // Stops capturing and returns everything written meanwhile.
  QByteArray finish() {
    restore();
    QFile reader(file_.fileName());
    reader.open(QIODevice::ReadOnly);
    return reader.readAll();
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stream_);
    ::dup2(saved_, fd_);
    ::close(saved_);
    saved_ = -1;
  }

  int fd_;
  std::FILE* stream_;
  int saved_ = -1;
  QTemporaryFile file_;
};

}  // namespace voxpile
