// The guarded context the whole program runs in: an exception that escapes an event handler goes
// to the error dispatcher (crash handling); a background task that fails with nobody waiting for
// it is logged at fatal level as "Uncaught asynchronous error" (category "crash") and then handed
// to the dispatcher too. Neither ends the process. Before crash handling is set up, both are only
// logged as uncaught.
#pragma once

#include <QApplication>
#include <exception>

namespace voxpile {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Delivers `event` to `receiver` as Qt does; an exception that escapes goes to the error
// dispatcher (or is logged as uncaught when there is none) and the event counts as not handled.
bool deliverGuarded(QObject* receiver, QEvent* event);

// Logs `error` as an uncaught error and hands it to the error dispatcher, if there is one.
void reportUncaughtError(std::exception_ptr error);
// Routes failed fire-and-forget tasks to reportUncaughtError.
void installUncaughtErrorHandler();

}  // namespace voxpile
