#include "db/qso_run_watch.h"

#include <QMetaObject>

#include "common/fire_and_forget.h"
#include "db/app_database.h"
#include "logging/stack_trace.h"

namespace voxpile {

// Shared with the running query, which may outlive the watch.
struct QsoRunWatch::State {
  QsoRunWatch* watch = nullptr;  // null once cancelled
  bool running = false;          // a query is in flight
  bool dirty = false;            // a write arrived while it ran
};

QsoRunWatch::QsoRunWatch(AppDatabase& database, QString runId, QObject* parent)
    : QObject(parent),
      database_(database),
      runId_(std::move(runId)),
      state_(std::make_shared<State>()) {
  state_->watch = this;
  connect(&database_, &AppDatabase::tableChanged, this, &QsoRunWatch::onTableChanged);
  // The first query starts from the event loop, so the caller can connect to the signals first.
  QMetaObject::invokeMethod(this, &QsoRunWatch::refresh, Qt::QueuedConnection);
}

QsoRunWatch::~QsoRunWatch() { cancel(); }

void QsoRunWatch::cancel() {
  state_->watch = nullptr;
  disconnect(&database_, &AppDatabase::tableChanged, this, &QsoRunWatch::onTableChanged);
}

bool QsoRunWatch::isCancelled() const { return state_->watch == nullptr; }

void QsoRunWatch::onTableChanged(const QString& table) {
  if (table == QStringLiteral("qso_table")) refresh();
}

void QsoRunWatch::refresh() {
  if (isCancelled()) return;
  if (state_->running) {
    state_->dirty = true;
    return;
  }
  state_->running = true;
  fireAndForget(runQueries(&database_, runId_, state_), QStringLiteral("QsoRunWatch"));
}

QCoro::Task<void> QsoRunWatch::runQueries(AppDatabase* database, QString runId,
                                          std::shared_ptr<State> state) {
  do {
    state->dirty = false;
    try {
      QCoro::Task<QList<QsoTableData>> query = database->qsosOfRun(runId);
      const QList<QsoTableData> rows = co_await std::move(query);
      if (state->watch) emit state->watch->rowsChanged(rows);
    } catch (...) {
      if (state->watch) emit state->watch->failed(describeException(std::current_exception()).text);
    }
  } while (state->dirty && state->watch);
  state->running = false;
}

}  // namespace voxpile
