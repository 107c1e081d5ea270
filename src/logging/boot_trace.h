// Numbered, timed start-up steps in the log:
//   BOOT 06 prefs_ready start
//   BOOT 06 prefs_ready ok durMs=12
// A step that throws logs "BOOT 06 prefs_ready failed" as an error with the exception's text and
// stack trace, and the exception goes on to the caller.
#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace voxpile {

class BootTrace {
 public:
  static BootTrace& instance();

  // Runs `action` as the next numbered boot step. T may be void.
  template <typename T>
  QCoro::Task<T> step(QString name, std::function<QCoro::Task<T>()> action);

  // The number of steps started so far.
  int count() const { return counter_; }
  void resetForTesting() { counter_ = 0; }

 private:
  BootTrace() = default;

  // Numbers the next step and logs its start; returns "BOOT nn name".
  QString begin(const QString& name);
  void succeeded(const QString& label, const QElapsedTimer& stopwatch);
  void failed(const QString& label, const QElapsedTimer& stopwatch, std::exception_ptr error);

  int counter_ = 0;
};

template <typename T>
QCoro::Task<T> BootTrace::step(QString name, std::function<QCoro::Task<T>()> action) {
  QElapsedTimer stopwatch;
  stopwatch.start();
  const QString label = begin(name);
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    try {
      co_await action();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      succeeded(label, stopwatch);
      co_return;
    }
  } else {
    std::optional<T> result;
    try {
      result.emplace(co_await action());
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      succeeded(label, stopwatch);
      co_return std::move(*result);
    }
  }
  failed(label, stopwatch, failure);
  std::rethrow_exception(failure);
}

}  // namespace voxpile
