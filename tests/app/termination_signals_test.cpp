/*
 * Raises real signals in the test process and checks how TerminationSignals turns the first one
 * into an exit request on the event loop, gives back the earlier actions when it goes, and lets a
 * second signal kill the process. Signal actions are process-wide, so each test keeps its instance
 * in a scope of its own, and the fatal case runs in a child process.
 */
#include "app/termination_signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QThread>
#include <cstdio>
#include <functional>
#include <thread>

#include "app_test_support.h"

namespace voxpile {
namespace {

using apptest::spinUntil;

struct Delivery {
  int signal = 0;
  QThread* thread = nullptr;
};

TEST(TerminationSignals, EachIsHandedToTheEventLoopAsOneExitRequest) {
  struct Case {
    int signal;
    const char* name;
    // How the signal is sent: to the process (any thread may take it), to this thread, or to
    // another thread.
    std::function<void(int)> send;
  };
  const Case cases[] = {
      {SIGTERM, "SIGTERM", [](int s) { ::kill(::getpid(), s); }},
      {SIGINT, "SIGINT", [](int s) { ::raise(s); }},
      {SIGHUP, "SIGHUP", [](int s) { std::thread([s] { ::raise(s); }).join(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminationSignals termination;
    QList<Delivery> deliveries;
    QObject::connect(&termination, &TerminationSignals::exitRequested, [&deliveries](int signal) {
      deliveries.append({signal, QThread::currentThread()});
    });
    c.send(c.signal);
    // The handler only hands the signal over; the loop announces it on a later turn.
    EXPECT_TRUE(deliveries.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return !deliveries.isEmpty(); }, 5000));
    // One more turn of the loop gives a duplicate announcement the chance to arrive, so the count
    // of one below would catch it.
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries.size(), 1);
    EXPECT_EQ(deliveries[0].signal, c.signal);
    EXPECT_EQ(deliveries[0].thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(termination.requested(), c.signal);
    EXPECT_EQ(TerminationSignals::signalName(c.signal), QLatin1String(c.name));
  }
}

TEST(TerminationSignals, TheActionsInPlaceBeforeComeBackWithTheLastInstance) {
  // Ignoring SIGHUP first makes the earlier action differ from the default, so a mere reset to
  // SIG_DFL would fail the last check.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before{};
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
  {
    TerminationSignals termination;
    struct sigaction during{};
    ::sigaction(SIGHUP, nullptr, &during);
    EXPECT_NE(during.sa_handler, SIG_IGN);
    EXPECT_THROW(TerminationSignals second, std::logic_error);
  }
  struct sigaction after{};
  ::sigaction(SIGHUP, &before, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

TEST(TerminationSignalsDeathTest, ASecondSignalEndsTheProcessAtOnceWithItsDefaultAction) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style runs the test binary afresh for the child, so the child does not inherit
  // the state of the parent's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The $ ties the pattern to the end of stderr: surviving SIGINT would add a line and break the
  // match.
  EXPECT_EXIT(
      {
        TerminationSignals termination;
        ::raise(SIGTERM);
        std::fputs("the first signal is an exit request\n", stderr);
        std::fflush(stderr);
        ::raise(SIGINT);
        std::fputs("the second signal was survived\n", stderr);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "the first signal is an exit request\n$");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace voxpile
