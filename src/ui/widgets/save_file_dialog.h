// Asking the operator where to save a file. Every save goes through this one seam: the program
// opens Qt's save dialog, tests answer in its place.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace voxpile {

struct SaveFileRequest {
  QPointer<QWidget> parent;  // the dialog opens over it; none when it is gone
  QString caption;
  QString suggestedPath;     // a file name, or a path in the folder to open
  QString filter;            // e.g. "ADIF log (*.adi)"; empty for every file
};

// The chosen path, or none when the operator cancels.
using SaveFileDialog = std::function<QCoro::Task<std::optional<QString>>(SaveFileRequest request)>;

// QFileDialog::getSaveFileName.
SaveFileDialog systemSaveFileDialog();

}  // namespace voxpile
