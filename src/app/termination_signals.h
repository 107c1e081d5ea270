// Termination signals as exit requests: SIGTERM (a shutdown, `kill`), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (the terminal or the session went away) start the same bounded exit as
// closing the window, so a running session is saved and the log written out.
//
// The handler itself only writes the signal's number into a pipe; the pipe is read on the event
// loop, which announces the request there. A second termination signal, whatever the first one
// started, ends the process at once with the default action of that signal: a person pressing
// Ctrl+C twice, or a service manager that has run out of patience, is obeyed.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QSocketNotifier;

namespace voxpile {

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; only one instance may exist at a time. Throws std::runtime_error when
  // the pipe or a handler cannot be set up.
  explicit TerminationSignals(QObject* parent = nullptr);
  // Puts back the actions that were in place before.
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The first termination signal received, once the event loop has read it.
  std::optional<int> requested() const { return requested_; }

  // "SIGTERM", "SIGINT", "SIGHUP"; the number for any other signal.
  static QString signalName(int signal);

 signals:
  // On the event loop, once, for the first termination signal.
  void exitRequested(int signal);

 private:
  void readPipe();

  int readFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  std::optional<int> requested_;
};

}  // namespace voxpile
