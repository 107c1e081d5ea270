/*
 * Drives the main window through a guarded pointer: each call fetches the widget through window(),
 * which throws once Qt has destroyed it.
 */
#include "app/window_controller.h"

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

namespace voxpile {

WindowController::~WindowController() = default;

WidgetWindowController::WidgetWindowController(QWidget& window) : window_(&window) {}

QWidget& WidgetWindowController::window() {
  if (!window_) throw std::runtime_error("the main window no longer exists");
  return *window_;
}

// Asking for the window id makes Qt create the native window without showing it.
void WidgetWindowController::initialize() { window().winId(); }

void WidgetWindowController::setOpacity(double opacity) { window().setWindowOpacity(opacity); }

void WidgetWindowController::setSize(QSize size) { window().resize(size); }

void WidgetWindowController::center() {
  QWidget& w = window();
  QScreen* screen = w.screen() != nullptr ? w.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) throw std::runtime_error("no screen to centre the window on");
  // Works with the outer frame: an 800x600 frame in a 1920x1040 available area at the origin moves
  // to (560, 220).
  QRect frame = w.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  w.move(frame.topLeft());
}

void WidgetWindowController::setResizable(bool resizable) {
  QWidget& w = window();
  if (resizable) {
    w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    // Sets minimum and maximum to the current size, so setSize() has to come first; later resizes
    // are clamped to it.
    w.setFixedSize(w.size());
  }
}

void WidgetWindowController::setMinimumSize(QSize size) { window().setMinimumSize(size); }

void WidgetWindowController::show() { window().show(); }

void WidgetWindowController::focus() {
  QWidget& w = window();
  w.raise();
  w.activateWindow();
}

void WidgetWindowController::close() { window().close(); }

}  // namespace voxpile
