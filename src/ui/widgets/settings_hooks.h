// What the settings column needs from the application around it: a way to show toasts, and the
// diagnostics it hands over.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "ui/widgets/toast_host.h"

namespace voxpile {

// Shows a toast of `kind` titled `title` that closes after `durationMs`; the window's toast host
// does it.
using ShowToast = std::function<void(ToastKind kind, const QString& title, qint64 durationMs)>;

// Where the diagnostics come from; the application provides them.
struct DiagnosticsSource {
  // The diagnostic summary text.
  std::function<QCoro::Task<QString>()> summary;
  // Asks the user for a place and writes the log archive there; the file written, or none when
  // the user cancelled.
  std::function<QCoro::Task<std::optional<QString>>()> exportArchive;
};

}  // namespace voxpile
