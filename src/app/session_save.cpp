#include "app/session_save.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <memory>

#include "contest_run/contest_manager.h"

namespace voxpile {
namespace {

// A future that finishes at the first call of its trigger.
struct Latch {
  Latch() : promise(std::make_shared<QPromise<void>>()) {
    promise->start();
    future = promise->future();
  }
  void open() const {
    if (!future.isFinished()) promise->finish();
  }

  std::shared_ptr<QPromise<void>> promise;
  QFuture<void> future;
};

}  // namespace

QCoro::Task<void> saveRunningSession(ContestManager& manager) {
  if (!manager.isContestRunning()) co_return;
  // The review is published once the event log is complete, the review flushed to the settings
  // file and the run marked ended; it comes on a later turn of the event loop, so the listener is
  // in place before the stop.
  QObject context;
  const Latch reviewed;
  QObject::connect(&manager, &ContestManager::reviewStream, &context,
                   [reviewed](const TrainingRunReview&) { reviewed.open(); });
  manager.stopContest(QStringLiteral("stopped"));
  QFuture<void> review = reviewed.future;
  co_await review;
}

}  // namespace voxpile
