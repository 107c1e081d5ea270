// Exports a finished session's log to a file the operator picks: reads the session's contacts,
// asks for the file with the save dialog, writes Cabrillo or ADIF, and reports the outcome.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "common/scheduler.h"
#include "training/log_formats.h"
#include "training/training_run_review.h"

class QWidget;

namespace voxpile {

class AppDatabase;
class AppSettings;
class DxccManager;

// Asks where to save: (parent, caption, suggested path, filter) -> the chosen path, or the empty
// text when the operator cancels. The program uses QFileDialog::getSaveFileName; tests put in
// their own.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& suggestedPath, const QString& filter)>;

struct LogExportResult {
  enum class Status { Saved, Cancelled, NothingToExport, Failed };
  Status status = Status::Cancelled;
  QString path;     // the file written, when saved
  QString message;  // what to tell the operator; empty when cancelled
};

class SessionLogExporter : public QObject {
  Q_OBJECT

 public:
  // The services must outlive the exporter.
  SessionLogExporter(AppDatabase& database, const DxccManager& dxcc, const AppSettings& settings,
                     Scheduler& scheduler, SaveFileChooser chooser = systemSaveFileChooser(),
                     QObject* parent = nullptr);
  ~SessionLogExporter() override;

  // QFileDialog::getSaveFileName.
  static SaveFileChooser systemSaveFileChooser();
  void setSaveFileChooser(SaveFileChooser chooser) { chooser_ = std::move(chooser); }

  // Exports the log of `review`'s session in `format`; the save dialog is a child of
  // `dialogParent` (none when it is gone). A session without stored contacts asks for no file.
  QCoro::Task<LogExportResult> exportLog(TrainingRunReview review, LogFormat format,
                                         QPointer<QWidget> dialogParent);
  // The same, started without waiting; the outcome is shown in a snack bar in `anchor`'s window
  // and emitted as exportFinished.
  void startExport(const TrainingRunReview& review, const LogFormat& format, QWidget* anchor);

  // The folder the save dialog opens in: the documents folder, then the last folder saved to.
  QString startFolder() const { return startFolder_; }

 signals:
  void exportFinished(const voxpile::LogExportResult& result);

 private:
  AppDatabase& database_;
  const DxccManager& dxcc_;
  const AppSettings& settings_;
  Scheduler& scheduler_;
  SaveFileChooser chooser_;
  QString startFolder_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
