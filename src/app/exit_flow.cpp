#include "app/exit_flow.h"

#include <signal.h>

#include <coroutine>
#include <cstdlib>

#include "app/fatal_signal.h"
#include "common/fire_and_forget.h"
#include "common/time_limit.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {
namespace {

// Never resumes: the exit hang of the test hook.
struct Forever {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<void> runBoundedExitCleanup(Scheduler& scheduler, QList<ExitStep> steps,
                                        ExitFailure onFailure) {
  for (const ExitStep& step : steps) {
    std::exception_ptr failure;
    try {
      QCoro::Task<void> bounded = runWithTimeLimit(scheduler, step.action(), step.limitMs);
      co_await std::move(bounded);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      const ErrorInfo info = describeException(failure);
      onFailure(step.label, info.text, info.stackTrace);
    }
  }
}

ExitFlow::ExitFlow(Scheduler& scheduler, bool hang, Hooks hooks)
    : scheduler_(scheduler), hang_(hang), hooks_(std::move(hooks)) {}

void ExitFlow::requestExit(LogFields cause) {
  if (requested_) return;
  requested_ = true;
  cause_ = std::move(cause);
  // Never cancelled: whatever the clean-up does, the process ends.
  scheduler_.singleShot(kForcedExitAfterMs, [this] { forcedExit(); });
  fireAndForget(run(), QStringLiteral("exit request"));
}

QCoro::Task<void> ExitFlow::run() {
  if (hang_) co_await Forever{};
  log().info(u"exit requested", u"exit", cause_);
  QCoro::Task<void> cleanup = runBoundedExitCleanup(
      scheduler_, hooks_.steps(),
      [](const QString& label, const QString& error, const QString& stackTrace) {
        log().warn(label + QStringLiteral(" failed"), u"exit", {}, error, stackTrace);
      });
  co_await std::move(cleanup);
  hooks_.quit();
}

void ExitFlow::forcedExit() {
  log().warn(u"exit fallback fired", u"exit");
  hooks_.forceExit();
}

void terminateThisProcess() {
  // A library may have taken SIGTERM over (SDL turns it into an event nobody reads), and the
  // program's own handler turns the first one into an exit request: the default action is
  // restored so the signal really ends the process.
  dieOfSignal(SIGTERM);
}

}  // namespace voxpile
