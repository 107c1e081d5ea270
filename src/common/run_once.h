// Work that runs once, however many callers ask for it.
#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace voxpile {

// The first call of run() starts the work; every caller, whether it comes while the work runs or
// long after, gets the same outcome: a copy of the value, or the same exception rethrown. A
// failure is kept like a value: the work is never started again. Used on the event loop only; the
// RunOnce must outlive every task run() returned.
template <typename T>
class RunOnce {
 public:
  // `start` makes the work's task; it is called at most once over the RunOnce's life.
  template <typename Start>
  QCoro::Task<T> run(Start start) {
    if (state_ == State::NotStarted) {
      state_ = State::Running;
      QPromise<void> promise;
      promise.start();
      done_ = promise.future();
      try {
        QCoro::Task<T> work = start();
        if constexpr (std::is_void_v<T>) {
          co_await std::move(work);
          value_.emplace();
        } else {
          T value = co_await std::move(work);
          value_.emplace(std::move(value));
        }
      } catch (...) {
        error_ = std::current_exception();
      }
      state_ = State::Done;
      promise.finish();
    } else if (state_ == State::Running) {
      QFuture<void> done = done_;
      co_await done;
    }
    if (error_) std::rethrow_exception(error_);
    // A copy: QCoro's return_value moves from an lvalue, which would empty the kept value.
    if constexpr (!std::is_void_v<T>) co_return T(*value_);
  }

  bool started() const { return state_ != State::NotStarted; }

 private:
  enum class State { NotStarted, Running, Done };
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  State state_ = State::NotStarted;
  QFuture<void> done_;  // finishes when the work has its outcome
  std::optional<Stored> value_;
  std::exception_ptr error_;
};

}  // namespace voxpile
