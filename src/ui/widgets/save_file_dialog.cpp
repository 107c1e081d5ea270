/*
 * Wraps Qt's blocking save dialog in a coroutine that awaits nothing itself: getSaveFileName()
 * returns once the dialog closes, and its empty result becomes nullopt.
 */
#include "ui/widgets/save_file_dialog.h"

#include <QFileDialog>

namespace voxpile {

SaveFileDialog systemSaveFileDialog() {
  return [](SaveFileRequest request) -> QCoro::Task<std::optional<QString>> {
    const QString chosen = QFileDialog::getSaveFileName(request.parent.data(), request.caption,
                                                        request.suggestedPath, request.filter);
    if (chosen.isEmpty()) co_return std::nullopt;
    co_return chosen;
  };
}

}  // namespace voxpile
