/*
 * Gives each detached task a final catch: a watcher coroutine awaits the task, and what it throws
 * is logged and then passed to the one installed handler.
 */
#include "common/fire_and_forget.h"

#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"crash";

// A function-local static is built on first use, so the slot is ready even when another file's
// static initialisation reaches it.
UnhandledErrorHandler& handlerSlot() {
  static UnhandledErrorHandler handler;
  return handler;
}

}  // namespace

void setUnhandledErrorHandler(UnhandledErrorHandler handler) { handlerSlot() = std::move(handler); }

void reportUnhandledError(std::exception_ptr error, const QString& where) {
  const ErrorInfo info = describeException(error);
  log().error(u"unhandled error in background task", kCategory, {{QStringLiteral("where"), where}},
              info.text, info.stackTrace);
  // The error is already in the log here, so an empty slot or a throwing handler does not lose it.
  if (auto& handler = handlerSlot()) {
    try {
      handler(error, where);
    } catch (...) {
      const ErrorInfo failed = describeException(std::current_exception());
      log().error(u"unhandled-error handler failed", kCategory, {{QStringLiteral("where"), where}},
                  failed.text, failed.stackTrace);
    }
  }
}

namespace detail {
// Both parameters are values kept in the coroutine frame; a reference to the caller's string could
// dangle once fireAndForget has returned.
QCoro::Task<void> watchDetached(QCoro::Task<void> task, QString where) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportUnhandledError(std::current_exception(), where);
  }
}
}  // namespace detail

void fireAndForget(QCoro::Task<void> task, const QString& where) {
  // The watcher runs eagerly up to its first wait and then owns itself until the task ends.
  detail::watchDetached(std::move(task), where);
}

}  // namespace voxpile
