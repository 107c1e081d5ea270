// Running work on a worker pool and awaiting it on the event loop.
#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace voxpile {

namespace detail {
// What the pool hands back: the value, or the exception the work ended with.
template <typename R>
struct WorkerOutcome {
  std::optional<R> value;
  std::exception_ptr error;
};

template <>
struct WorkerOutcome<void> {
  std::exception_ptr error;
};
}  // namespace detail

// Runs `work` on `pool` (QThreadPool::globalInstance() for plain work; a single-thread pool for
// work bound to one thread) and resumes the awaiting coroutine on its own thread (the event loop)
// with the result. Whatever `work` throws is carried back and rethrown there with its own type,
// not wrapped. `work` must only touch what it owns, captures by value, or what its pool's thread
// alone uses. The pool must outlive the task.
template <typename Fn, typename R = std::invoke_result_t<const Fn&>>
QCoro::Task<R> runOnWorkerPool(QThreadPool& pool, Fn work) {
  // A named future on purpose: g++ 12 destroys temporaries of a co_await expression twice.
  QFuture<detail::WorkerOutcome<R>> running =
      QtConcurrent::run(&pool, [work = std::move(work)]() -> detail::WorkerOutcome<R> {
        try {
          if constexpr (std::is_void_v<R>) {
            work();
            return {};
          } else {
            return {work(), nullptr};
          }
        } catch (...) {
          if constexpr (std::is_void_v<R>) {
            return {std::current_exception()};
          } else {
            return {std::nullopt, std::current_exception()};
          }
        }
      });
  detail::WorkerOutcome<R> outcome = co_await running;
  if (outcome.error) std::rethrow_exception(outcome.error);
  if constexpr (!std::is_void_v<R>) co_return std::move(*outcome.value);
}

}  // namespace voxpile
