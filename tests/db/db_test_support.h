// Helpers for the database tests: databases in a temp folder, raw SQL access beside AppDatabase,
// and waiting on the event loop for asynchronous deliveries.
#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "db/app_database.h"
#include "db/sqlite.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile::dbtest {

inline QCoro::Task<DatabaseBootstrap> bootstrapAt(std::optional<QString> path) {
  co_return DatabaseBootstrap{std::nullopt, path, path ? 0 : -1, std::nullopt, std::nullopt};
}

// An AppDatabase on the file at `path`, or in memory when there is none.
inline std::unique_ptr<AppDatabase> openDatabase(std::optional<QString> path) {
  return std::make_unique<AppDatabase>([path] { return bootstrapAt(path); });
}

using ::voxpile::waitOrThrow;

// Runs the event loop until `done` holds or a generous safety timeout passes.
inline bool spinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write");
  file.write(bytes);
}

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

inline QStringList linesContaining(const QStringList& lines, const QString& text) {
  QStringList found;
  for (const QString& line : lines) {
    if (line.contains(text)) found.append(line);
  }
  return found;
}

// The lines of the events logged at `level`.
inline QStringList linesAt(const LogCapture& capture, LogLevel level) {
  QStringList lines;
  for (const LogOutputEvent& event : capture.events()) {
    if (event.level == level) lines.append(event.lines);
  }
  return lines;
}

}  // namespace voxpile::dbtest
