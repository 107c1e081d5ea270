/*
 * Picks a writable directory for the log and describes the running process in key=value lines.
 * Candidate paths are tried in order by creating the directory and writing a small file there, and
 * the chosen location becomes part of the header lines. QCoreApplication has to exist first,
 * because the executable's path is asked of it.
 */
#include "logging/log_location.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include "logging/redaction.h"
#include "voxpile/build_info.h"

namespace voxpile {
namespace {

bool canWriteIn(const QString& directory) {
  if (!QDir().mkpath(directory)) return false;
  QFile probe(directory + QStringLiteral("/.write_probe"));
  if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const bool written = probe.write("ok") == 2 && probe.flush();
  probe.close();
  // remove() stands first so that the probe is deleted even after a failed write; a probe that
  // cannot be removed also rejects the directory.
  return probe.remove() && written;
}

}  // namespace

QStringList logDirectoryCandidates() {
  QStringList candidates;
  const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // An empty location is left out, which shifts the indexes: without application data, the temp
  // directory becomes candidate 0.
  if (!appData.isEmpty()) candidates.append(appData + QStringLiteral("/log"));
  const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  if (!temp.isEmpty()) candidates.append(temp + QStringLiteral("/voxpile/log"));
  candidates.append(QCoreApplication::applicationDirPath() + QStringLiteral("/log"));
  return candidates;
}

LogLocation resolveLogDirectory(const QStringList& candidates) {
  for (int i = 0; i < candidates.size(); ++i) {
    if (canWriteIn(candidates.at(i))) return {candidates.at(i), i};
  }
  // With three candidates all refused the index is 3; an empty list comes straight here with index
  // 0.
  return {QDir::currentPath() + QStringLiteral("/log"), int(candidates.size())};
}

QString runtimeKey() { return QStringLiteral("qt"); }

QString runtimeVersion() {
  // qVersion() names the Qt library loaded at run time, not the one compiled against.
  return QString::fromLatin1(qVersion()).section(QLatin1Char(' '), 0, 0);
}

QString osName() { return QStringLiteral("linux"); }

QString osVersion() {
  return QSysInfo::kernelVersion() + QLatin1Char(' ') + QSysInfo::prettyProductName();
}

QString archName() {
  // Names other than the two mapped below pass unchanged, so arm64 gives "linux_arm64".
  QString cpu = QSysInfo::currentCpuArchitecture();
  if (cpu == u"x86_64") cpu = QStringLiteral("x64");
  else if (cpu == u"i386") cpu = QStringLiteral("ia32");
  return osName() + QLatin1Char('_') + cpu;
}

QStringList buildSessionHeader(const LogLocation& location) {
  const QString version = QString::fromLatin1(build_info::kVersion) + QLatin1Char('+') +
                          QString::fromLatin1(build_info::kBuildNumber);
  return {
      QStringLiteral("app=") + QString::fromLatin1(build_info::kPackageName) +
          QStringLiteral(" version=") + version,
      runtimeKey() + QLatin1Char('=') + runtimeVersion(),
      QStringLiteral("os=") + osName() + QLatin1Char(' ') + osVersion(),
      QStringLiteral("arch=") + archName(),
      QStringLiteral("processors=") + QString::number(QThread::idealThreadCount()),
      QStringLiteral("locale=") + QLocale::system().name(),
      QStringLiteral("tz=") + QDateTime::currentDateTime().timeZoneAbbreviation(),
      QStringLiteral("exe=") + redactPath(QCoreApplication::applicationFilePath()),
      QStringLiteral("cwd=") + redactPath(QDir::currentPath()),
      QStringLiteral("log_dir=") + redactPath(location.directory) +
          QStringLiteral(" fallback_index=") + QString::number(location.fallbackIndex),
  };
}

QString sessionHeaderText(const QStringList& headerLines) {
  QStringList prefixed;
  prefixed.reserve(headerLines.size());
  for (const QString& line : headerLines) prefixed.append(QStringLiteral("# ") + line);
  // No line feed follows the last line; the LogFileWriter constructor adds one to the text it is
  // given.
  return prefixed.join(QLatin1Char('\n'));
}

}  // namespace voxpile
