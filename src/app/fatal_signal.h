// The last trace of a hard crash: on SIGSEGV, SIGABRT, SIGBUS or SIGFPE a line
// `... FATAL crash     msg="FATAL signal" signal="SIGSEGV"` and the raw backtrace are appended to
// the log file, and the process then dies of the same signal. Everything the handler does is
// async-signal-safe: it opens, writes and closes the file itself, with no allocation.
#pragma once

#include <QString>

namespace voxpile {

// Installs the handlers (once) and makes `logFilePath` the file they write to; a later call only
// changes the file.
void installFatalSignalHandler(const QString& logFilePath);

// Installs std::terminate's replacement: the error that ended the program is logged at fatal level
// "terminate called" (category "crash") when that is possible, then the process aborts, which
// leaves the "FATAL signal" line as well.
void installTerminateHandler();

// Ends the process with `signal` as its default action would: the action is reset, the signal
// unblocked and raised; should the process still live, it exits with status 128 + `signal`.
// Async-signal-safe.
[[noreturn]] void dieOfSignal(int signal);

}  // namespace voxpile
