/*
 * Checks what becomes of tasks that nobody awaits: they run to the end, and an exception goes to
 * the log and to a process-wide handler together with a place name. Small coroutines sleep on a
 * manual scheduler, so each test chooses the moment of success or failure with advance().
 */
#include "common/fire_and_forget.h"

#include <gtest/gtest.h>

#include "common/manual_scheduler.h"
#include "support/log_capture.h"

namespace voxpile {
namespace {

// The flag is set after the sleep and before the throw, which shows that the task really resumed.
// The scheduler and the flag are held by reference and pointer and must outlive the task.
QCoro::Task<void> failAfter(Scheduler& s, qint64 ms, bool* reached) {
  co_await s.sleep(ms);
  *reached = true;
  throw std::runtime_error("disk on fire");
}

QCoro::Task<int> answerAfter(Scheduler& s, qint64 ms, int* out) {
  co_await s.sleep(ms);
  *out = 42;
  co_return 42;
}

class FireAndForgetTest : public ::testing::Test {
 protected:
  // The handlers capture locals of the test body by reference, and those are gone by now, so the
  // handler must not stay installed for the next test.
  void TearDown() override { setUnhandledErrorHandler({}); }
};

TEST_F(FireAndForgetTest, ExceptionsAreLoggedAndForwardedWithTheirPlace) {
  LogCapture capture;
  ManualScheduler s;
  std::vector<std::pair<std::string, QString>> forwarded;
  setUnhandledErrorHandler([&](std::exception_ptr e, const QString& where) {
    // An exception_ptr can be looked into only by rethrowing it.
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      forwarded.emplace_back(ex.what(), where);
    }
  });
  bool reached = false;
  fireAndForget(failAfter(s, 100, &reached), QStringLiteral("storeEvents"));
  EXPECT_TRUE(forwarded.empty());  // nothing happens before the task fails
  s.advance(100);
  EXPECT_TRUE(reached);
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].first, "disk on fire");
  EXPECT_EQ(forwarded[0].second, "storeEvents");
  const QString all = capture.lines().join('\n');
  EXPECT_TRUE(all.contains(QLatin1String("ERROR crash")));
  EXPECT_TRUE(all.contains(QLatin1String("where=\"storeEvents\"")));
  EXPECT_TRUE(all.contains(QLatin1String("    error: disk on fire")));
}

TEST_F(FireAndForgetTest, ValueTasksRunToTheEndWithoutAnyoneWaiting) {
  ManualScheduler s;
  int out = 0;
  bool handlerCalled = false;
  setUnhandledErrorHandler([&](std::exception_ptr, const QString&) { handlerCalled = true; });
  fireAndForget(answerAfter(s, 50, &out), QStringLiteral("answer"));
  s.advance(50);
  EXPECT_EQ(out, 42);
  EXPECT_FALSE(handlerCalled);
}

// The task fails while advance() runs, and its handler then throws as well. That second exception
// must end in the log and not reach the caller.
TEST_F(FireAndForgetTest, AFailingHandlerIsLoggedNotThrown) {
  LogCapture capture;
  ManualScheduler s;
  setUnhandledErrorHandler(
      [](std::exception_ptr, const QString&) { throw std::logic_error("handler broke"); });
  bool reached = false;
  fireAndForget(failAfter(s, 1, &reached), QStringLiteral("x"));
  EXPECT_NO_THROW(s.advance(1));
  EXPECT_TRUE(capture.lines().join('\n').contains(QLatin1String("handler broke")));
}

}  // namespace
}  // namespace voxpile
