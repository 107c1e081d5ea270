#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>

namespace voxpile {

// Receives an exception that escaped a task nobody waits for. The crash handling installs the real
// receiver at start-up; until then such errors are only logged.
using UnhandledErrorHandler = std::function<void(std::exception_ptr error, const QString& where)>;
void setUnhandledErrorHandler(UnhandledErrorHandler handler);
void reportUnhandledError(std::exception_ptr error, const QString& where);

namespace detail {
QCoro::Task<void> watchDetached(QCoro::Task<void> task, QString where);
}  // namespace detail

// Starts work that nobody waits for. Any exception it ends with is logged under "crash" with the
// place it came from, and handed to the unhandled-error handler; it is never dropped silently.
void fireAndForget(QCoro::Task<void> task, const QString& where);

template <typename T>
void fireAndForget(QCoro::Task<T> task, const QString& where) {
  fireAndForget([](QCoro::Task<T> inner) -> QCoro::Task<void> { co_await std::move(inner); }(
                    std::move(task)),
                where);
}

}  // namespace voxpile
