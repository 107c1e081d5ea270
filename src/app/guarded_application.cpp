#include "app/guarded_application.h"

#include "app/error_dispatcher.h"
#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  return deliverGuarded(receiver, event);
}

bool deliverGuarded(QObject* receiver, QEvent* event) {
  try {
    // Qt's own delivery, whatever the application object is.
    return static_cast<QApplication*>(QCoreApplication::instance())
        ->QApplication::notify(receiver, event);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorDispatcher* dispatcher = ErrorDispatcher::instance();
    if (dispatcher == nullptr) {
      reportUncaughtError(error);
      return false;
    }
    try {
      dispatcher->reportError(error, describeDelivery(receiver, event));
    } catch (...) {
      // Crash handling that fails itself has nowhere left to go; the event is dropped.
    }
    return false;
  }
}

void reportUncaughtError(std::exception_ptr error) {
  const ErrorInfo info = describeException(error);
  log().fatal(u"Uncaught asynchronous error", info.text, info.stackTrace, u"crash");
  if (ErrorDispatcher* dispatcher = ErrorDispatcher::instance()) {
    try {
      dispatcher->reportError(error);
    } catch (...) {
      // A failure to hand the error over is ignored: it has been logged above.
    }
  }
}

void installUncaughtErrorHandler() {
  setUnhandledErrorHandler(
      [](std::exception_ptr error, const QString&) { reportUncaughtError(error); });
}

}  // namespace voxpile
