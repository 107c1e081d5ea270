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

 signals:
  void exportFinished(const voxpile::LogExportResult& result);

 private:
  SessionLogWriter writer_;
  Scheduler& scheduler_;
  SaveFileDialog saveFileDialog_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
