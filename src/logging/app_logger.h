// The application logger: one global structured logger that every subsystem writes to.
//
// A line has a level, a category, a message and optional ordered key-value fields. Lines below the
// threshold are dropped before anything is allocated; the rest are redacted (home directories
// become
// "~"), formatted by AppLogPrinter and handed to the outputs. A file-backed logger also keeps the
// last 200 events in memory and dumps them to the file after every error, so a log file shows the
// context that led to a failure.
//
// The logger is single-threaded: use it from the event loop thread only.
#pragma once

#include <QAnyStringView>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <memory>
#include <utility>

namespace voxpile {

enum class LogLevel { Trace, Debug, Info, Warning, Error, Fatal };

// Ordered fields; a null QVariant value means "absent" and the field is omitted from the line.
using LogFields = QList<std::pair<QString, QVariant>>;

struct LogMessage {
  QString category;
  QString message;
  LogFields fields;
};

// One event after formatting, as handed to outputs: its level and its text lines (without line
// feeds).
struct LogOutputEvent {
  LogLevel level;
  QStringList lines;
};

// Where formatted lines go (console, memory, the rotating log-file writer).
class LogOutput {
 public:
  virtual ~LogOutput();
  virtual void output(const LogOutputEvent& event) = 0;
  // Completes once everything output so far is stored; the default completes at once.
  virtual QCoro::Task<void> flush();
};

class AppLogger {
 public:
  // Writes every line to stdout.
  static std::unique_ptr<AppLogger> consoleOnly();
  // Writes every line to `file` and keeps a memory ring of the last 200 events for context dumps.
  static std::unique_ptr<AppLogger> fileBacked(std::shared_ptr<LogOutput> file);

  ~AppLogger();
  AppLogger(const AppLogger&) = delete;
  AppLogger& operator=(const AppLogger&) = delete;

  void debug(QAnyStringView message, QAnyStringView category);
  void info(QAnyStringView message, QAnyStringView category, const LogFields& fields = {});
  void warn(QAnyStringView message, QAnyStringView category, const LogFields& fields = {},
            const QString& error = {}, const QString& stackTrace = {});
  void error(QAnyStringView message, QAnyStringView category, const LogFields& fields = {},
             const QString& error = {}, const QString& stackTrace = {});
  void fatal(QAnyStringView message, const QString& error = {}, const QString& stackTrace = {},
             QAnyStringView category = u"app");

  // Threshold check only.
  bool isEnabled(LogLevel level) const { return level >= threshold_; }
  // Lowers the threshold to trace (verbose) or restores info, and logs the change.
  void setVerbose(bool verbose);
  // Flushes the file output and then forgets it: later lines no longer reach it. Never throws.
  QCoro::Task<void> flush();

 private:
  AppLogger(std::shared_ptr<LogOutput> output, bool fileBacked);

  void write(LogLevel level, QAnyStringView message, QAnyStringView category,
             const LogFields& fields, const QString& error, const QString& stackTrace);
  void dumpContext();

  LogLevel threshold_ = LogLevel::Info;
  std::shared_ptr<LogOutput> output_;  // stdout or the file; null once a file logger is flushed
  bool fileBacked_ = false;            // a file-backed logger keeps the ring and dumps it
  std::deque<LogOutputEvent> ring_;
};

// The global logger; created on first use as consoleOnly.
AppLogger& log();
// Installs `next` as the global logger and returns the previous one (null if none was created yet).
std::unique_ptr<AppLogger> replaceLog(std::unique_ptr<AppLogger> next);

}  // namespace voxpile
