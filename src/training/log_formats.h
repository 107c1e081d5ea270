// The file formats a session's log is exported in, one row each: everything the export and its
// menu need to know of a format. A new format is a row of this table and its writer.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <span>

#include "training/log_export.h"

namespace voxpile {

struct LogFormat {
  // The bytes of the file: `programVersion` is this program's version, `createdAt` the time of
  // the export (UTC).
  using Writer = QByteArray (*)(const SessionLog& log, const QString& programVersion,
                                const QDateTime& createdAt);

  QStringView name;        // "Cabrillo": in log lines, the save dialog's caption and the notices
  QStringView extension;   // of the suggested file name, with its dot: ".log"
  QStringView fileFilter;  // the save dialog's filter: "Cabrillo log (*.log *.cbr)"
  QStringView menuLabel;   // the export menu's entry: "Cabrillo 3.0 (.log)…"
  Writer write = nullptr;
};

// Every format, in the order the export menu offers them. The rows live as long as the program.
std::span<const LogFormat> logFormats();

// A file name to offer for `log` in `format`: "<CALL>-<CONTEST>-<yyyyMMdd>-<HHmm>" and the
// format's extension; characters a file name should not hold become "-".
QString suggestedLogFileName(const LogFormat& format, const SessionLog& log);

}  // namespace voxpile
