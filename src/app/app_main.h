// The application logic's entry, called by the host once it has made the application object and
// the main window.
#pragma once

#include <QApplication>
#include <QMainWindow>

#include "app/window_controller.h"

namespace voxpile {

// Installs the print hook and the uncaught-error handler, makes logging ready (boot steps 01 to
// 04), hides the window, builds the root and runs the event loop; returns the exit status. When
// logging cannot be made ready, the error is logged as uncaught and the status is 1, with no
// window ever shown.
int appMain(QApplication& app, QMainWindow& window, WindowController& windowController);

}  // namespace voxpile
