#pragma once

// Waiting for a coroutine from code outside the event loop (tests, the console commands): runs
// the event loop until the task is done.

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

namespace voxpile {

namespace detail {
template <typename T>
QCoro::Task<void> catching(QCoro::Task<T> task, std::optional<T>& result,
                           std::exception_ptr& error) {
  try {
    result = co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
}

inline QCoro::Task<void> catching(QCoro::Task<void> task, std::exception_ptr& error) {
  try {
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
}

}  // namespace detail

// QCoro::waitFor for a task that may throw: QCoro::waitFor never returns when the task ends in an
// exception, so the exception is caught inside and rethrown here.
template <typename T>
T waitOrThrow(QCoro::Task<T> task) {
  std::exception_ptr error;
  if constexpr (std::is_void_v<T>) {
    QCoro::Task<void> guarded = detail::catching(std::move(task), error);
    QCoro::waitFor(std::move(guarded));
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    QCoro::Task<void> guarded = detail::catching(std::move(task), result, error);
    QCoro::waitFor(std::move(guarded));
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

}  // namespace voxpile
