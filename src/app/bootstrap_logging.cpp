/*
 * Resolves the log directory, swaps the global logger for one that writes to a file there, and
 * then runs four traced boot steps that log facts about the machine and the installation. The
 * steps write through log(), so the swap has to come before them, and each step is awaited before
 * the next one is made. Two periodic timers on the scheduler flush the writer and check its size;
 * they hold it weakly, so they do not keep it alive.
 */
#include "app/bootstrap_logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

#include "db/database_location.h"
#include "logging/app_logger.h"
#include "logging/boot_trace.h"
#include "logging/redaction.h"
#include "voxpile/build_info.h"

namespace voxpile {
namespace {

// Runs `fn` every `ms` until the writer is gone or closed.
void driveWriter(Scheduler& scheduler, const std::shared_ptr<LogFileWriter>& writer, qint64 ms,
                 void (LogFileWriter::*fn)()) {
  // The callback cancels its own timer, but periodic() returns the handle only after the callback
  // has been built. A shared heap slot solves this: the lambda captures the slot first, and the
  // handle is stored into it afterwards.
  auto handle = std::make_shared<TimerHandle>();
  *handle = scheduler.periodic(ms, [weak = std::weak_ptr<LogFileWriter>(writer), handle, fn] {
    const std::shared_ptr<LogFileWriter> live = weak.lock();
    if (!live || live->isClosed()) {
      handle->cancel();
      return;
    }
    (live.get()->*fn)();
  });
}

QCoro::Task<void> logDirectoryReady(LogLocation location) {
  log().info(u"log directory resolved", u"boot",
             {{QStringLiteral("log_dir"), redactPath(location.directory)},
              {QStringLiteral("fallback_index"), location.fallbackIndex},
              {QStringLiteral("mode"), QString::fromLatin1(build_info::kBuildMode)}});
  co_return;
}

QCoro::Task<void> platformSnapshot() {
  log().info(u"platform snapshot", u"boot",
             {{QStringLiteral("os"), osName()},
              {QStringLiteral("os_version"), osVersion()},
              {runtimeKey(), runtimeVersion()},
              {QStringLiteral("locale"), QLocale::system().name()},
              {QStringLiteral("processors"), QThread::idealThreadCount()}});
  co_return;
}

QCoro::Task<void> runtimeEnvironmentProbe() {
  const QString exeDir = QCoreApplication::applicationDirPath();
  if (!QFileInfo(exeDir).isDir()) co_return;
  QStringList libraries;
  for (const QString& name : QDir(exeDir).entryList(QDir::Files | QDir::Hidden)) {
    const QString lower = name.toLower();
    // Names are matched and logged in lower case, so "Foo.DLL" is listed as "foo.dll".
    if (lower.endsWith(u".dll") || lower.endsWith(u".so") || lower.endsWith(u".dylib")) {
      libraries.append(lower);
    }
  }
  std::sort(libraries.begin(), libraries.end());
  log().info(u"runtime environment probe", u"env",
             {{QStringLiteral("exe_dir"), redactPath(exeDir)},
              {QStringLiteral("library_count"), int(libraries.size())},
              {QStringLiteral("libraries"), libraries.join(QLatin1Char(','))}});
}

// Turns the ordered field list into a map that can be nested as one QVariant in the "roots" list.
// Entries come out sorted by key, and a repeated key keeps its last value.
QVariantMap asMap(const LogFields& fields) {
  QVariantMap map;
  for (const auto& [key, value] : fields) map.insert(key, value);
  return map;
}

QCoro::Task<void> storageProbe() {
  QVariantList roots;
  // Without a documents path the probe just has one entry fewer; the application data roots are
  // still described.
  if (const std::optional<QString> documents = documentsPath()) {
    roots.append(asMap(describeDirectory(*documents)));
  }
  QCoro::Task<QStringList> listing = appDataRoots();
  const QStringList dataRoots = co_await std::move(listing);
  for (const QString& root : dataRoots) {
    roots.append(asMap(describeDirectory(root)));
  }
  log().info(u"storage probe", u"env", {{QStringLiteral("roots"), roots}});
}

}  // namespace

std::shared_ptr<LogFileWriter> startLogFileWriter(const QString& directory,
                                                  const QString& headerText,
                                                  Scheduler& scheduler) {
  auto writer = std::make_shared<LogFileWriter>(directory, headerText);
  driveWriter(scheduler, writer, LogFileWriter::kFlushIntervalMs, &LogFileWriter::writeBuffered);
  driveWriter(scheduler, writer, LogFileWriter::kSizeCheckIntervalMs, &LogFileWriter::checkSize);
  return writer;
}

QCoro::Task<LogSession> bootstrapLogging(Scheduler& scheduler, QStringList candidates) {
  LogSession session;
  // The location comes first because both the session header and the writer's directory are taken
  // from it.
  session.location = resolveLogDirectory(candidates);
  session.headerLines = buildSessionHeader(session.location);
  replaceLog(AppLogger::fileBacked(startLogFileWriter(
      session.location.directory, sessionHeaderText(session.headerLines), scheduler)));

  BootTrace& trace = BootTrace::instance();
  // Copied so that the step's lambda owns its location and does not refer to the session, which is
  // returned at the end.
  const LogLocation location = session.location;
  QCoro::Task<void> logReady = trace.step<void>(
      QStringLiteral("log_ready"), [location] { return logDirectoryReady(location); });
  // An exception from a step leaves through this coroutine, so the later steps do not run, while
  // the logger replaced above stays in place.
  co_await std::move(logReady);
  QCoro::Task<void> platform = trace.step<void>(QStringLiteral("platform"), &platformSnapshot);
  co_await std::move(platform);
  QCoro::Task<void> libraries =
      trace.step<void>(QStringLiteral("runtime_env_probe"), &runtimeEnvironmentProbe);
  co_await std::move(libraries);
  QCoro::Task<void> storage = trace.step<void>(QStringLiteral("storage_probe"), &storageProbe);
  co_await std::move(storage);
  co_return session;
}

}  // namespace voxpile
