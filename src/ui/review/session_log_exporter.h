// Exports a finished session's log to a file the operator picks: asks for the file with the save
// dialog between reading the log and writing it (SessionLogWriter), and shows the outcome.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>

#include "common/scheduler.h"
#include "training/log_formats.h"
#include "training/session_log_writer.h"
#include "training/training_run_review.h"
#include "ui/widgets/save_file_dialog.h"

class QWidget;

namespace voxpile {

class AppDatabase;
class AppSettings;
class DxccManager;

class SessionLogExporter : public QObject {
  Q_OBJECT

 public:
  // The services must outlive the exporter.
  SessionLogExporter(AppDatabase& database, const DxccManager& dxcc, const AppSettings& settings,
                     Scheduler& scheduler, SaveFileDialog saveFileDialog = systemSaveFileDialog(),
                     QObject* parent = nullptr);
  ~SessionLogExporter() override;

  // Exports the log of `review`'s session in `format`; the save dialog opens over `dialogParent`
  // (none when it is gone). A session without stored contacts asks for no file.
  QCoro::Task<LogExportResult> exportLog(TrainingRunReview review, LogFormat format,
                                         QPointer<QWidget> dialogParent);
  // The same, started without waiting; the outcome is shown in a snack bar in `anchor`'s window
  // and emitted as exportFinished.
  void startExport(const TrainingRunReview& review, const LogFormat& format, QWidget* anchor);

  // Exports `review`'s session for verification (everything needed to replay it, and what it
  // claimed) to a file the operator picks. A session that cannot be replayed exactly asks for no
  // file and says why.
  QCoro::Task<LogExportResult> exportSession(TrainingRunReview review,
                                             QPointer<QWidget> dialogParent);
  // The same, started without waiting, shown and emitted as startExport does.
  void startSessionExport(const TrainingRunReview& review, QWidget* anchor);

 signals:
  void exportFinished(const voxpile::LogExportResult& result);

 private:
  // Runs `exporting`, then shows its outcome in `anchor`'s window and emits exportFinished.
  void finishInBackground(QCoro::Task<LogExportResult> exporting, QWidget* anchor);

  SessionLogWriter writer_;
  Scheduler& scheduler_;
  SaveFileDialog saveFileDialog_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
