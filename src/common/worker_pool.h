// Running pure work on the application's background worker pool and awaiting it on the event loop.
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
template <typename R>
struct WorkerOutcome {
  std::optional<R> value;
  std::exception_ptr error;
};
}  // namespace detail

// Runs `work` on QThreadPool::globalInstance() and resumes the awaiting coroutine on its own thread
// (the event loop) with the result. Whatever `work` throws is carried back and rethrown there with
// its own type, not wrapped. `work` must only touch what it owns or captures by value.
template <typename Fn, typename R = std::invoke_result_t<const Fn&>>
QCoro::Task<R> runOnWorkerPool(Fn work) {
  static_assert(!std::is_void_v<R>, "work on the pool hands back a result");
  // A named future on purpose: g++ 12 destroys temporaries of a co_await expression twice.
  QFuture<detail::WorkerOutcome<R>> running = QtConcurrent::run(
      QThreadPool::globalInstance(), [work = std::move(work)]() -> detail::WorkerOutcome<R> {
        try {
          return {work(), nullptr};
        } catch (...) {
          return {std::nullopt, std::current_exception()};
        }
      });
  detail::WorkerOutcome<R> outcome = co_await running;
  if (outcome.error) std::rethrow_exception(outcome.error);
  co_return std::move(*outcome.value);
}

}  // namespace voxpile
