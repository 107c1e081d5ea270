#include "app/guarded_application.h"

#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportUncaughtError(std::current_exception());
    return false;
  }
}

void reportUncaughtError(std::exception_ptr error) {
  const ErrorInfo info = describeException(error);
  log().fatal(u"Uncaught asynchronous error", info.text, info.stackTrace, u"crash");
}

void installUncaughtErrorHandler() {
  setUnhandledErrorHandler(
      [](std::exception_ptr error, const QString&) { reportUncaughtError(error); });
}

}  // namespace voxpile
