#include "logging/app_logger.h"

#include <chrono>
#include <cstdio>

#include "logging/log_printer.h"
#include "logging/redaction.h"

namespace voxpile {
namespace {

constexpr std::size_t kRingCapacity = 200;
// The logger's own lines belong to the start-up.
constexpr QStringView kCategory = u"boot";

// Writes every line to stdout.
class ConsoleOutput final : public LogOutput {
 public:
  void output(const LogOutputEvent& event) override {
    for (const QString& line : event.lines) {
      QByteArray bytes = line.toUtf8();
      bytes.append('\n');
      std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    }
  }

  QCoro::Task<void> flush() override {
    std::fflush(stdout);
    co_return;
  }
};

LogTimestamp now() {
  return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

// The global logger. It is never destroyed, so a line logged while static objects are torn down at
// exit still finds it.
AppLogger* globalLogger = nullptr;

}  // namespace

LogOutput::~LogOutput() = default;

QCoro::Task<void> LogOutput::flush() { co_return; }

AppLogger::AppLogger(std::shared_ptr<LogOutput> output, bool fileBacked)
    : output_(std::move(output)), fileBacked_(fileBacked) {}

AppLogger::~AppLogger() = default;

std::unique_ptr<AppLogger> AppLogger::consoleOnly() {
  return std::unique_ptr<AppLogger>(new AppLogger(std::make_shared<ConsoleOutput>(), false));
}

std::unique_ptr<AppLogger> AppLogger::fileBacked(std::shared_ptr<LogOutput> file) {
  return std::unique_ptr<AppLogger>(new AppLogger(std::move(file), true));
}

void AppLogger::debug(QAnyStringView message, QAnyStringView category) {
  // Checked here as well, so a dropped line does not even build the empty arguments below.
  if (!isEnabled(LogLevel::Debug)) return;
  write(LogLevel::Debug, message, category, {}, {}, {});
}

void AppLogger::info(QAnyStringView message, QAnyStringView category, const LogFields& fields) {
  write(LogLevel::Info, message, category, fields, {}, {});
}

void AppLogger::warn(QAnyStringView message, QAnyStringView category, const LogFields& fields,
                     const QString& error, const QString& stackTrace) {
  write(LogLevel::Warning, message, category, fields, error, stackTrace);
}

void AppLogger::error(QAnyStringView message, QAnyStringView category, const LogFields& fields,
                      const QString& error, const QString& stackTrace) {
  write(LogLevel::Error, message, category, fields, error, stackTrace);
  dumpContext();
}

void AppLogger::fatal(QAnyStringView message, const QString& error, const QString& stackTrace,
                      QAnyStringView category) {
  write(LogLevel::Fatal, message, category, {}, error, stackTrace);
  dumpContext();
}

void AppLogger::setVerbose(bool verbose) {
  threshold_ = verbose ? LogLevel::Trace : LogLevel::Info;
  info(u"log level updated", kCategory,
       {{QStringLiteral("verbose"), verbose},
        {QStringLiteral("level"), verbose ? QStringLiteral("trace") : QStringLiteral("info")}});
}

QCoro::Task<void> AppLogger::flush() {
  // A file-backed logger lets go of its file: the file writer may be closing once flushed.
  std::shared_ptr<LogOutput> output = fileBacked_ ? std::move(output_) : output_;
  if (!output) co_return;
  try {
    co_await output->flush();
  } catch (...) {
    // Flushing the log must never take the caller down; there is nowhere left to report it.
  }
}

void AppLogger::write(LogLevel level, QAnyStringView message, QAnyStringView category,
                      const LogFields& fields, const QString& error, const QString& stackTrace) {
  if (!isEnabled(level)) return;

  LogEvent event;
  event.level = level;
  event.time = now();
  event.message.category = category.toString();
  event.message.message = redactPath(message.toString());
  event.message.fields.reserve(fields.size());
  for (const auto& [key, value] : fields) event.message.fields.append({key, redactValue(value)});
  event.error = error;
  event.stackTrace = stackTrace;

  static const AppLogPrinter printer;
  LogOutputEvent formatted{level, printer.format(event)};
  // A local reference keeps the output alive should a flush make the logger let go of it.
  if (const std::shared_ptr<LogOutput> output = output_) output->output(formatted);
  if (fileBacked_) {
    ring_.push_back(std::move(formatted));
    if (ring_.size() > kRingCapacity) ring_.pop_front();
  }
}

void AppLogger::dumpContext() {
  if (!fileBacked_ || ring_.empty()) return;
  LogOutputEvent dump{LogLevel::Fatal, {}};
  dump.lines.append(QStringLiteral("--- CONTEXT DUMP (%1 entries) ---").arg(ring_.size()));
  for (const LogOutputEvent& event : ring_) dump.lines.append(event.lines);
  dump.lines.append(QStringLiteral("--- END CONTEXT DUMP ---"));
  ring_.clear();
  if (const std::shared_ptr<LogOutput> output = output_) output->output(dump);
}

AppLogger& log() {
  if (globalLogger == nullptr) globalLogger = AppLogger::consoleOnly().release();
  return *globalLogger;
}

std::unique_ptr<AppLogger> replaceLog(std::unique_ptr<AppLogger> next) {
  std::unique_ptr<AppLogger> previous(globalLogger);
  globalLogger = next.release();
  return previous;
}

}  // namespace voxpile
