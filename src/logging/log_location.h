// Where this installation keeps its log files, and the header block that opens every process's
// part of the log.
#pragma once

#include <QString>
#include <QStringList>

namespace voxpile {

// The chosen log directory and which candidate it was (the number of candidates when none of
// them could be written and the last resort was taken).
struct LogLocation {
  QString directory;
  int fallbackIndex = 0;

  bool operator==(const LogLocation&) const = default;
};

// What this process knows about its log: the location and the session header lines (without the
// "# " the file carries). The composition root keeps it and hands it to the diagnostics.
struct LogSession {
  LogLocation location;
  QStringList headerLines;
};

inline constexpr QLatin1StringView kLatestLogFileName("latest.log");

// Candidate log directories in order: application data + "/log", temp + "/voxpile/log", the
// executable's directory + "/log".
QStringList logDirectoryCandidates();
// The first candidate that can be created and written to (tested with a ".write_probe" file that
// is removed again). When none works: the working directory's "log", untested, with the index
// equal to the number of candidates.
LogLocation resolveLogDirectory(const QStringList& candidates = logDirectoryCandidates());

// The ten header lines: app, runtime, os, arch, processors, locale, tz, exe, cwd, log_dir.
QStringList buildSessionHeader(const LogLocation& location);
// The header lines as the file carries them: each prefixed "# ", joined by line feeds.
QString sessionHeaderText(const QStringList& headerLines);

// Pieces of the header that the platform snapshot in the log repeats.
QString runtimeKey();      // "qt"
QString runtimeVersion();  // the first word of Qt's version text
QString osName();          // "linux"
QString osVersion();       // kernel version and distribution name
QString archName();        // "linux_x64" on a 64-bit PC

}  // namespace voxpile
