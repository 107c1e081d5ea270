// LogCapture: records what the global logger writes, for tests that assert on log lines.
//
//   LogCapture capture;                       // installs a file-backed logger writing to memory
//   doSomethingThatLogs();
//   EXPECT_THAT(capture.lines(), Contains(HasSubstr(R"(msg="session started")")));
//
// The capture behaves like the real log file: the threshold is info (call log().setVerbose(true)
// to see debug lines), and every error() or fatal() call is followed by a FATAL event holding the
// context dump ("--- CONTEXT DUMP (n entries) ---" ... "--- END CONTEXT DUMP ---"); use events() to
// tell events apart by level. After log().flush() the logger stops writing to the capture.
// The previous global logger is restored when the capture is destroyed.
#pragma once

#include <QStringList>
#include <memory>
#include <utility>

#include "logging/app_logger.h"

namespace voxpile {

class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()) {
    previous_ = replaceLog(AppLogger::fileBacked(sink_));
  }
  ~LogCapture() { replaceLog(std::move(previous_)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every event written so far, in order.
  const QList<LogOutputEvent>& events() const { return sink_->events_; }
  // The lines of every event written so far, in order.
  QStringList lines() const {
    QStringList all;
    for (const LogOutputEvent& event : sink_->events_) all.append(event.lines);
    return all;
  }
  // How many times the logger's output was flushed.
  int flushCount() const { return sink_->flushes_; }
  // Forgets what was recorded so far.
  void clear() { sink_->events_.clear(); }

 private:
  struct Sink final : LogOutput {
    void output(const LogOutputEvent& event) override { events_.append(event); }
    QCoro::Task<void> flush() override {
      ++flushes_;
      co_return;
    }
    QList<LogOutputEvent> events_;
    int flushes_ = 0;
  };

  std::shared_ptr<Sink> sink_;
  std::unique_ptr<AppLogger> previous_;
};

}  // namespace voxpile
