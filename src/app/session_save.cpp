#include "app/session_save.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <memory>

#include "contest_run/contest_manager.h"
#include "db/app_database.h"
#include "settings/settings_store.h"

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

QCoro::Task<void> saveRunningSession(ContestManager& manager, AppDatabase& database,
                                     SettingsStore& settings) {
  if (!manager.isContestRunning()) co_return;
  // The stop stores the review and, when answers were served, writes the event log; both are
  // announced on later turns of the event loop, so the listeners are in place before the stop.
  const bool writesEvents = !manager.recordedAnswers().isEmpty();
  QObject context;
  const Latch reviewed;
  const Latch eventsWritten;
  QObject::connect(&manager, &ContestManager::reviewStream, &context,
                   [reviewed](const TrainingRunReview&) { reviewed.open(); });
  QObject::connect(&database, &AppDatabase::tableChanged, &context,
                   [eventsWritten](const QString& table) {
                     if (table == u"event_log_table") eventsWritten.open();
                   });
  if (!writesEvents) eventsWritten.open();

  manager.stopContest(QStringLiteral("stopped"));
  QFuture<void> review = reviewed.future;
  co_await review;
  QFuture<void> events = eventsWritten.future;
  co_await events;
  QCoro::Task<void> flushing = settings.flush();
  co_await std::move(flushing);
}

}  // namespace voxpile
