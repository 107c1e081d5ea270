// Diagnostics for support: a plain-text summary (session header and the tail of the log) and a
// ZIP archive of the summary and every log file, with the two user actions that hand them over.
// Both leave with every home directory written as "~".
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "logging/log_location.h"
#include "ui/widgets/save_file_dialog.h"

class QWidget;

namespace voxpile {

class ToastHost;

// What the diagnostics work with. `session` is this process's log (location and header lines);
// without a location the log directory is resolved as at start-up.
struct Diagnostics {
  std::optional<LogSession> session;
  SaveFileDialog saveFileDialog;
  // The window the save dialog opens over.
  QPointer<QWidget> dialogParent;
  ToastHost* toasts = nullptr;

  // The ".log" files directly in `directory`, sorted by path; empty when it does not exist.
  static QFileInfoList listLogFiles(const QString& directory);
  // "voxpile-diagnostics-<yyyyMMdd>-<hhmmss>.zip" for the local time `when`.
  static QString archiveFileName(const QDateTime& when);

  LogLocation location() const;
  QCoro::Task<QString> diagnosticSummary(bool currentSessionOnly = false,
                                         int tailLines = 100) const;
  // Asks for a place and writes the archive there; none when the user cancelled.
  QCoro::Task<std::optional<QString>> exportLogArchive() const;

  // "Copy diagnostics": the summary on the clipboard, then a toast while `screen` is shown.
  QCoro::Task<void> copyDiagnosticSummary(QPointer<QWidget> screen) const;
  // "Export logs": the archive, its path on the clipboard and a toast; failures are logged and
  // shown as a warning toast. Nothing touches the clipboard or shows once `screen` is gone.
  QCoro::Task<void> exportDiagnosticArchive(QPointer<QWidget> screen) const;
};

}  // namespace voxpile
