// Formats one log event into its text lines:
//   2024-05-01T12:00:00.123Z INFO  boot      msg="application ready" verbose=true
// The category is padded to ten characters; a longer one is followed by a single space.
// followed by an "    error: ..." line when the event has an error and by the indented lines of its
// stack trace when it has one.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <chrono>

#include "logging/app_logger.h"

namespace voxpile {

// When an event was created, with microsecond precision.
using LogTimestamp = std::chrono::sys_time<std::chrono::microseconds>;

// One event as the logger hands it to the printer.
struct LogEvent {
  LogLevel level = LogLevel::Info;
  LogTimestamp time;
  LogMessage message;
  QString error;
  QString stackTrace;
};

class AppLogPrinter {
 public:
  // The lines of `event`; `event.time` is the timestamp written on the main line.
  QStringList format(const LogEvent& event) const;

  // UTC ISO-8601 with milliseconds, and microseconds only when they are not zero:
  // "2024-05-01T12:00:00.123Z", "2024-05-01T12:00:00.123456Z".
  static QString timestamp(LogTimestamp time);
  // The level as written on a line: "TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL".
  static QStringView levelName(LogLevel level);
  // Backslashes and double quotes escaped, carriage returns removed, line feeds written as "\n".
  static void appendEscaped(QString& out, QStringView text);
  // A field value as written after "key=": numbers and booleans bare, anything else quoted.
  static void appendValue(QString& out, const QVariant& value);
  // The unquoted text of a value: lists as "[a, b]", maps as "{k: v}".
  static void appendText(QString& out, const QVariant& value);
};

}  // namespace voxpile
