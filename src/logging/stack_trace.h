// Stack traces for log lines: capture the current call stack as text, and an exception type that
// remembers where it was thrown.
#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <string>

namespace voxpile {

// The current call stack, one frame a line, innermost first. `skipFrames` frames are left out from
// the top; the default leaves out captureStackTrace itself.
QString captureStackTrace(int skipFrames = 1);

// An error that captures the stack trace where it is constructed.
class TracedError : public std::runtime_error {
 public:
  explicit TracedError(const std::string& what);
  explicit TracedError(const QString& what);

  const QString& stackTrace() const { return stackTrace_; }

 private:
  QString stackTrace_;
};

struct ErrorInfo {
  QString text;
  QString stackTrace;
};

// The text of an exception (what() of a std::exception, "unknown exception" for anything else) and,
// for a TracedError, the stack trace captured where it was constructed.
ErrorInfo describeException(std::exception_ptr error);

}  // namespace voxpile
