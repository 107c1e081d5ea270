// Leaving the program: the bounded clean-up steps and the forced exit that backs them up.
//
// When the user closes the window, a 5-second timer starts that ends the process whatever the
// clean-up is doing. The clean-up runs its steps strictly one after the other, each with its own
// time limit: saving a running session, shutting the audio engine down, writing out the log. A
// step that fails or overruns is logged as "<label> failed" and the next one still runs.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>

#include "common/scheduler.h"
#include "logging/app_logger.h"

namespace voxpile {

struct ExitStep {
  QString label;
  qint64 limitMs = 0;
  std::function<QCoro::Task<void>()> action;
};

using ExitFailure =
    std::function<void(const QString& label, const QString& error, const QString& stackTrace)>;

inline constexpr qint64 kSessionSaveLimitMs = 1500;
inline constexpr qint64 kAudioDeinitLimitMs = 2000;
inline constexpr qint64 kLogFlushLimitMs = 1500;
inline constexpr qint64 kForcedExitAfterMs = 5000;

// Runs `steps` in order, each bounded by its limit; failures and timeouts go to `onFailure`.
QCoro::Task<void> runBoundedExitCleanup(Scheduler& scheduler, QList<ExitStep> steps,
                                        ExitFailure onFailure);

// The exit request of the running program.
class ExitFlow {
 public:
  struct Hooks {
    // The steps to run, asked for when the exit is requested.
    std::function<QList<ExitStep>()> steps;
    // Lets the application end normally (the event loop returns).
    std::function<void()> quit;
    // Ends the process at once (the termination signal to ourselves).
    std::function<void()> forceExit;
  };

  ExitFlow(Scheduler& scheduler, bool hang, Hooks hooks);
  ExitFlow(const ExitFlow&) = delete;
  ExitFlow& operator=(const ExitFlow&) = delete;

  // Starts the forced-exit timer, then the clean-up, then quits. Later calls do nothing. `cause`
  // goes on the "exit requested" line (the signal that asked, for one).
  void requestExit(LogFields cause = {});

 private:
  QCoro::Task<void> run();
  void forcedExit();

  Scheduler& scheduler_;
  bool hang_;
  Hooks hooks_;
  bool requested_ = false;
  LogFields cause_;
};

// Ends this process at once by SIGTERM with its default action.
void terminateThisProcess();

}  // namespace voxpile
