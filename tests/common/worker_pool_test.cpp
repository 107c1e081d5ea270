/*
 * Sends small lambdas through runOnWorkerPool and waits for them on the test's thread, checking
 * which thread does the work, which one the awaiting coroutine wakes on, and that results and
 * exceptions reach the caller.
 */
#include "common/worker_pool.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <stdexcept>

#include "support/wait.h"

namespace voxpile {
namespace {

class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The write to resumedOn comes after the co_await, so it names the thread the coroutine continues
// on. The pointer must stay valid until then; the caller sees to that by waiting for the task.
QCoro::Task<QThread*> threadsOf(QThreadPool& pool, QThread** resumedOn) {
  QCoro::Task<QThread*> running = runOnWorkerPool(pool, [] { return QThread::currentThread(); });
  QThread* worker = co_await std::move(running);
  *resumedOn = QThread::currentThread();
  co_return worker;
}

TEST(RunOnWorkerPool, WorksOnTheGivenPoolAndResumesOnTheLoop) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  QThread* resumedOn = nullptr;
  QThread* worker = waitOrThrow(threadsOf(pool, &resumedOn));
  EXPECT_NE(worker, QThread::currentThread());
  EXPECT_EQ(resumedOn, QThread::currentThread());
  // A one-thread pool runs all its work on the same thread.
  EXPECT_EQ(waitOrThrow(runOnWorkerPool(pool, [] { return QThread::currentThread(); })), worker);
  EXPECT_EQ(waitOrThrow(runOnWorkerPool(*QThreadPool::globalInstance(), [] { return 6 * 7; })),
            42);
}

TEST(RunOnWorkerPool, TheWorksExceptionComesBackWithItsOwnType) {
  QThreadPool pool;
  int ran = 0;
  waitOrThrow(runOnWorkerPool(pool, [&ran] { ++ran; }));
  EXPECT_EQ(ran, 1);
  try {
    // Refused is the test's own type, so the catch below matches only if the exception was not
    // turned into its base class on the way.
    waitOrThrow(runOnWorkerPool(pool, []() -> int { throw Refused("disk full"); }));
    ADD_FAILURE() << "no exception";
  } catch (const Refused& error) {
    EXPECT_STREQ(error.what(), "disk full");
  }
  EXPECT_THROW(waitOrThrow(runOnWorkerPool(pool, [] { throw Refused("read-only"); })), Refused);
}

}  // namespace
}  // namespace voxpile
