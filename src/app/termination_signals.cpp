#include "app/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "app/fatal_signal.h"

namespace voxpile {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(std::size(kTerminationSignals));

// What the handler may touch: plain values and lock-free atomics only.
std::atomic<int> writeFd{-1};
std::atomic<bool> received{false};
std::atomic<bool> instanceExists{false};
struct sigaction previousActions[kSignalCount];

void onTerminationSignal(int signal) {
  if (received.exchange(true)) dieOfSignal(signal);
  const int savedErrno = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  const int fd = writeFd.load();
  // The pipe never fills: only the first signal is written, and the loop drains it.
  if (fd >= 0) {
    const ssize_t written = ::write(fd, &number, 1);
    static_cast<void>(written);
  }
  errno = savedErrno;
}

[[noreturn]] void failSetup(const char* what) {
  throw std::runtime_error(std::string("termination signals: ") + what + ": " +
                           std::strerror(errno));
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (instanceExists.exchange(true)) {
    throw std::logic_error("termination signals: the handlers are already installed");
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    instanceExists.store(false);
    failSetup("pipe");
  }
  readFd_ = fds[0];
  writeFd.store(fds[1]);
  received.store(false);
  notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

  struct sigaction action{};
  action.sa_handler = &onTerminationSignal;
  // Interrupted system calls elsewhere in the program go on as if nothing had happened.
  action.sa_flags = SA_RESTART;
  // One handler at a time on a thread: a second signal waits until the first is handed over.
  sigemptyset(&action.sa_mask);
  for (const int signal : kTerminationSignals) sigaddset(&action.sa_mask, signal);
  for (int i = 0; i < kSignalCount; ++i) {
    if (::sigaction(kTerminationSignals[i], &action, &previousActions[i]) != 0) {
      for (int j = 0; j < i; ++j) ::sigaction(kTerminationSignals[j], &previousActions[j], nullptr);
      failSetup("sigaction");
    }
  }
}

TerminationSignals::~TerminationSignals() {
  for (int i = 0; i < kSignalCount; ++i) {
    ::sigaction(kTerminationSignals[i], &previousActions[i], nullptr);
  }
  const int fd = writeFd.exchange(-1);
  if (fd >= 0) ::close(fd);
  delete notifier_;
  ::close(readFd_);
  instanceExists.store(false);
}

QString TerminationSignals::signalName(int signal) {
  switch (signal) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QString::number(signal);
  }
}

void TerminationSignals::readPipe() {
  unsigned char number = 0;
  ssize_t got = 0;
  while ((got = ::read(readFd_, &number, 1)) == 1) {
    if (requested_) continue;
    requested_ = number;
    emit exitRequested(number);
  }
}

}  // namespace voxpile
