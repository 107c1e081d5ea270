/*
 * Records a crash in the log file and on stderr, then lets the process die of the signal that hit
 * it. Installation prepares what the handler needs in advance (path, stack, unwinder), because a
 * handler can neither allocate nor use Qt. The handler finds the path through activePath and ends
 * in dieOfSignal. An unhandled C++ exception first passes through onTerminate, which reports it
 * and aborts; the SIGABRT then reaches the same handler if it is installed.
 */
#include "app/fatal_signal.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::size_t kPathCapacity = 4096;
constexpr int kMaxFrames = 64;

// Two buffers, so the path can change while a handler might read the other one.
char pathBuffers[2][kPathCapacity];
// Index of the buffer a handler may read. It is -1 until a path has been stored, and until then a
// crash is reported on stderr only.
std::atomic<int> activePath{-1};
std::atomic<bool> installed{false};
// A stack of its own, so a stack overflow can still be reported.
alignas(16) char alternateStack[64 * 1024];

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    default: return "UNKNOWN";
  }
}

// Appends text to a fixed buffer; never writes past its end.
struct LineBuffer {
  // Not zero-terminated: size tells how much is valid, and whatever does not fit is dropped.
  char text[256];
  std::size_t size = 0;

  void append(const char* s) {
    while (*s != '\0' && size < sizeof(text)) text[size++] = *s++;
  }
  // Writes a non-negative number, padded with zeros to at least `width` digits. Digits come out
  // lowest first and are copied backwards: 7 with width 2 becomes "07". The do loop gives zero its
  // one digit.
  void appendNumber(long value, int width) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = char('0' + value % 10);
      value /= 10;
    } while (value > 0 && count < 24);
    for (int i = count; i < width; ++i) append("0");
    while (count > 0 && size < sizeof(text)) text[size++] = digits[--count];
  }
};

// UTC date from days since 1970-01-01 (Howard Hinnant's civil_from_days), with no library call.
void appendTimestamp(LineBuffer& line) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long seconds = long(now.tv_sec);
  long days = seconds / 86400;
  const long secondOfDay = seconds % 86400;
  // Shifts the origin to 0000-03-01, so that a leap day falls at the end of a counted year. For
  // 1970-01-01, days becomes 719468: era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306,
  // monthIndex 10. That gives day 1, month 1 and year 369 + 1600 + 1 = 1970; the extra 1 is there
  // because January and February belong to the counted year that began the March before.
  days += 719468;
  const long era = days / 146097;
  const long dayOfEra = days - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long monthIndex = (5 * dayOfYear + 2) / 153;
  const long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  line.appendNumber(year, 4);
  line.append("-");
  line.appendNumber(month, 2);
  line.append("-");
  line.appendNumber(day, 2);
  line.append("T");
  line.appendNumber(secondOfDay / 3600, 2);
  line.append(":");
  line.appendNumber(secondOfDay / 60 % 60, 2);
  line.append(":");
  line.appendNumber(secondOfDay % 60, 2);
  line.append(".");
  line.appendNumber(long(now.tv_nsec / 1'000'000), 3);
  line.append("Z");
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may take only part of the data, so the loop goes on with the rest. An error ends it
    // silently, as there is nowhere left to report it.
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0) return;
    data += written;
    size -= std::size_t(written);
  }
}

void onFatalSignal(int signal, siginfo_t*, void*) {
  LineBuffer line;
  appendTimestamp(line);
  line.append(" FATAL crash     msg=\"FATAL signal\" signal=\"");
  line.append(signalName(signal));
  line.append("\" pid=");
  line.appendNumber(long(::getpid()), 1);
  line.append("\n");

  const int which = activePath.load();
  const int fd = which < 0 ? -1
                           : ::open(pathBuffers[which], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                                    0644);
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  // The file comes first, then stderr. When no path is set or the file cannot be opened, fd is
  // negative and stderr alone gets the report.
  for (const int out : {fd, int(STDERR_FILENO)}) {
    if (out < 0) continue;
    writeAll(out, line.text, line.size);
    ::backtrace_symbols_fd(frames, count, out);
  }
  if (fd >= 0) ::close(fd);

  // Die of the same signal, as without this handler.
  dieOfSignal(signal);
}

void onTerminate() {
  static std::atomic<bool> entered{false};
  // Only the first entry reports. If reporting itself ends in std::terminate, the second entry
  // goes straight to abort instead of recursing.
  if (!entered.exchange(true)) {
    const std::exception_ptr error = std::current_exception();
    const ErrorInfo info = describeException(error);
    // The logger belongs to the event loop's thread; from anywhere else only stderr is safe.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() == app->thread()) {
      log().fatal(u"terminate called", error ? info.text : QStringLiteral("no active exception"),
                  info.stackTrace, u"crash");
    } else {
      std::fprintf(stderr, "terminate called: %s\n", info.text.toLocal8Bit().constData());
    }
  }
  std::abort();
}

}  // namespace

void installFatalSignalHandler(const QString& logFilePath) {
  const QByteArray path = logFilePath.toLocal8Bit();
  // A path that does not fit with its terminating zero is ignored, and the earlier one stays in
  // use.
  if (std::size_t(path.size()) < kPathCapacity) {
    // Fills the buffer that is not active and publishes it afterwards, so a handler never sees a
    // half-copied path. The first call goes from -1 to buffer 0, the next to 1, then back to 0.
    const int next = activePath.load() == 0 ? 1 : 0;
    std::memcpy(pathBuffers[next], path.constData(), std::size_t(path.size()) + 1);
    activePath.store(next);
  }
  if (installed.exchange(true)) return;

  // backtrace() loads its unwinder on first use, which is not safe inside a handler: load it now.
  void* warmUp[2];
  ::backtrace(warmUp, 2);

  // The alternate stack is registered for the calling thread only. SA_ONSTACK below makes the
  // handler use it; on an overflowed stack the handler could not run at all.
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof(alternateStack);
  ::sigaltstack(&stack, nullptr);

  struct sigaction action{};
  action.sa_sigaction = &onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
}

void installTerminateHandler() { std::set_terminate(&onTerminate); }

void dieOfSignal(int signal) {
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // While a handler runs, its own signal is blocked, and raise would merely leave it pending.
  // Unblocking lets the default action happen at once. If the process survives even that, SIGSEGV
  // (11) gives exit status 139.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace voxpile
