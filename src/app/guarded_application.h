// The guarded context the whole program runs in: an exception that escapes an event handler, and a
// background task that fails with nobody waiting for it, are logged at fatal level as
// "Uncaught asynchronous error" (category "crash") instead of ending the process.
#pragma once

#include <QApplication>
#include <exception>

namespace voxpile {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Logs `error` as an uncaught error.
void reportUncaughtError(std::exception_ptr error);
// Routes failed fire-and-forget tasks to reportUncaughtError.
void installUncaughtErrorHandler();

}  // namespace voxpile
