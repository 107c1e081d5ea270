/*
 * Runs an export as a chain of waits: read from the store, ask the operator for a path, write the
 * file. The log and the session file go through the same steps with different writer calls. Each
 * chain returns its outcome to an awaiting caller, while the start functions hand the chain to a
 * background task that shows and emits the result. The exporter may be destroyed during a wait, so
 * members are used again only after checking that it still exists.
 */
#include "ui/review/session_log_exporter.h"

#include "common/fire_and_forget.h"
#include "ui/widgets/snack_bar.h"

namespace voxpile {

using namespace Qt::Literals::StringLiterals;

SessionLogExporter::SessionLogExporter(AppDatabase& database, const DxccManager& dxcc,
                                       const AppSettings& settings, Scheduler& scheduler,
                                       SaveFileDialog saveFileDialog, QObject* parent)
    : QObject(parent),
      writer_(database, dxcc, settings),
      scheduler_(scheduler),
      saveFileDialog_(std::move(saveFileDialog)) {}

// The coroutines hold weak pointers and test whether they have expired, which happens when this
// object's `alive_` is released. Storing a second lasting shared_ptr to it elsewhere would make a
// destroyed exporter look alive.
SessionLogExporter::~SessionLogExporter() { *alive_ = false; }

QCoro::Task<LogExportResult> SessionLogExporter::exportLog(TrainingRunReview review,
                                                           LogFormat format,
                                                           QPointer<QWidget> dialogParent) {
  const std::weak_ptr<bool> alive = alive_;
  QCoro::Task<SessionLogRead> reading = writer_.readLog(std::move(review), format);
  SessionLogRead read = co_await std::move(reading);
  // Comes before the look at `read`, so a destroyed exporter yields a default result even if the
  // read produced an outcome of its own.
  if (alive.expired()) co_return LogExportResult{};
  if (!read.log) co_return read.outcome;

  // The dialog runs its own event loop: keep a copy of it in case the exporter goes meanwhile.
  const SaveFileDialog saveFileDialog = saveFileDialog_;
  QCoro::Task<std::optional<QString>> asking =
      saveFileDialog({dialogParent, u"Export %1 log"_s.arg(format.name),
                      writer_.suggestedPath(*read.log, format), format.fileFilter.toString()});
  const std::optional<QString> path = co_await std::move(asking);
  // A dismissed dialog (no value) and an empty path both end here with a default result, and
  // nothing is written. The expiry test is needed again because the next step uses `writer_`.
  if (alive.expired() || !path || path->isEmpty()) co_return LogExportResult{};

  QCoro::Task<LogExportResult> writing = writer_.writeLog(std::move(*read.log), format, *path);
  LogExportResult result = co_await std::move(writing);
  co_return result;
}

void SessionLogExporter::startExport(const TrainingRunReview& review, const LogFormat& format,
                                     QWidget* anchor) {
  // `exportLog` takes the review and format by value, so its coroutine owns copies and the
  // caller's references need not outlast this call.
  finishInBackground(exportLog(review, format, anchor), anchor);
}

QCoro::Task<LogExportResult> SessionLogExporter::exportSession(TrainingRunReview review,
                                                               QPointer<QWidget> dialogParent) {
  const std::weak_ptr<bool> alive = alive_;
  QCoro::Task<SessionFileRead> reading = writer_.readSessionFile(std::move(review));
  SessionFileRead read = co_await std::move(reading);
  if (alive.expired()) co_return LogExportResult{};
  if (!read.file) co_return read.outcome;

  // Copied into the coroutine frame for the same reason as in `exportLog`: the callable must
  // outlive `saveFileDialog_` while the dialog is open.
  const SaveFileDialog saveFileDialog = saveFileDialog_;
  QCoro::Task<std::optional<QString>> asking =
      saveFileDialog({dialogParent, u"Export session for verification"_s,
                      writer_.suggestedPath(*read.file), u"Voxpile session (*.voxsession)"_s});
  const std::optional<QString> path = co_await std::move(asking);
  if (alive.expired() || !path || path->isEmpty()) co_return LogExportResult{};

  QCoro::Task<LogExportResult> writing = writer_.writeSessionFile(std::move(*read.file), *path);
  LogExportResult result = co_await std::move(writing);
  co_return result;
}

void SessionLogExporter::startSessionExport(const TrainingRunReview& review, QWidget* anchor) {
  finishInBackground(exportSession(review, anchor), anchor);
}

void SessionLogExporter::finishInBackground(QCoro::Task<LogExportResult> exporting,
                                            QWidget* anchor) {
  const QPointer<QWidget> guardedAnchor(anchor);
  // The lambda captures nothing and gets everything as parameters. Parameters are kept in the
  // coroutine frame, whereas captures would vanish with the temporary lambda at the first
  // suspension.
  fireAndForget(
      [](SessionLogExporter* self, std::weak_ptr<bool> alive, QCoro::Task<LogExportResult> task,
         QPointer<QWidget> anchor) -> QCoro::Task<void> {
        const LogExportResult result = co_await std::move(task);
        if (alive.expired()) co_return;
        if (!result.message.isEmpty() && anchor) {
          SnackBar::show(*anchor, result.message, self->scheduler_,
                         result.status == LogExportResult::Status::Saved ? 6000 : 8000);
        }
        // Emitted for cancelled exports too, and when there is no message or the anchor is gone;
        // only the exporter's own destruction suppresses it.
        emit self->exportFinished(result);
      }(this, alive_, std::move(exporting), guardedAnchor),
      u"session log export"_s);
}

}  // namespace voxpile
