#include "ui/review/session_log_exporter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <optional>

#include "common/atomic_file.h"
#include "common/fire_and_forget.h"
#include "common/worker_pool.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "contest_type/station_exchange_settings.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "settings/app_settings.h"
#include "ui/widgets/snack_bar.h"
#include "voxpile/build_info.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
constexpr QStringView kCategory = u"ui.export";

}  // namespace

SessionLogExporter::SessionLogExporter(AppDatabase& database, const DxccManager& dxcc,
                                       const AppSettings& settings, Scheduler& scheduler,
                                       SaveFileChooser chooser, QObject* parent)
    : QObject(parent),
      database_(database),
      dxcc_(dxcc),
      settings_(settings),
      scheduler_(scheduler),
      chooser_(std::move(chooser)),
      startFolder_(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {
  if (startFolder_.isEmpty()) startFolder_ = QDir::homePath();
}

SessionLogExporter::~SessionLogExporter() { *alive_ = false; }

SaveFileChooser SessionLogExporter::systemSaveFileChooser() {
  return [](QWidget* parent, const QString& caption, const QString& suggestedPath,
            const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
  };
}

QCoro::Task<LogExportResult> SessionLogExporter::exportLog(TrainingRunReview review,
                                                           LogFormat format,
                                                           QPointer<QWidget> dialogParent) {
  const std::weak_ptr<bool> alive = alive_;
  const TrainingRunMetadata& metadata = review.metadata();
  const LogFields fields = {{u"runId"_s, metadata.runId()}, {u"format"_s, format.name.toString()}};

  QList<QsoTableData> rows;
  try {
    QCoro::Task<QList<QsoTableData>> reading = database_.qsosOfRun(metadata.runId());
    rows = co_await std::move(reading);
  } catch (const std::exception& error) {
    log().warn(u"Reading a session's contacts for the log export failed", kCategory, fields,
               QString::fromStdString(error.what()));
    co_return LogExportResult{LogExportResult::Status::Failed, {},
                              u"Could not read the session's contacts: %1"_s.arg(
                                  QString::fromStdString(error.what()))};
  }
  if (alive.expired()) co_return LogExportResult{};
  if (rows.isEmpty()) {
    co_return LogExportResult{LogExportResult::Status::NothingToExport, {},
                              u"This session has no logged contacts to export."_s};
  }

  const ContestDefinition& definition = ContestRegistry::byId(metadata.contestId());
  QString stationCallsign = rows.first().stationCallsign.trimmed();
  if (stationCallsign.isEmpty()) stationCallsign = settings_.stationCallsign().trimmed();
  // The serial numbers are rebuilt exactly; other exchanges use the station's current settings
  // for that contest, which is what the operator sends unless they changed since.
  const std::shared_ptr<const ContestType> contestType = createContestType(
      definition, dxcc_, stationCallsign, stationExchangeConfig(settings_, definition.id()));
  const SessionLog sessionLog =
      sessionLogFromQsos(review, rows, *contestType, settings_.stationCallsign());

  const QString suggested =
      QDir(startFolder_).filePath(suggestedLogFileName(format, sessionLog));
  const QString caption = u"Export %1 log"_s.arg(format.name.toString());
  // The dialog runs its own event loop: keep a copy of the chooser in case the exporter goes.
  const SaveFileChooser chooser = chooser_;
  const QString path =
      chooser(dialogParent.data(), caption, suggested, format.fileFilter.toString());
  if (alive.expired() || path.isEmpty()) co_return LogExportResult{};

  const QByteArray bytes = format.write(sessionLog, QString::fromLatin1(build_info::kVersion),
                                        QDateTime::currentDateTimeUtc());
  QCoro::Task<std::optional<QString>> writing = runOnWorkerPool(
      *QThreadPool::globalInstance(), [path, bytes] { return writeFileAtomically(path, bytes); });
  const std::optional<QString> error = co_await std::move(writing);
  if (alive.expired()) co_return LogExportResult{};
  const QString shown = QDir::toNativeSeparators(path);
  if (error) {
    log().warn(u"Writing an exported log failed", kCategory, fields, *error);
    co_return LogExportResult{LogExportResult::Status::Failed, path,
                              u"Could not save the log to %1: %2"_s.arg(shown, *error)};
  }
  startFolder_ = QFileInfo(path).absolutePath();
  log().info(u"Session log exported", kCategory,
             {{u"runId"_s, metadata.runId()},
              {u"format"_s, format.name.toString()},
              {u"contacts"_s, qint64(sessionLog.entries.size())}});
  co_return LogExportResult{LogExportResult::Status::Saved, path,
                            u"%1 log saved to %2"_s.arg(format.name.toString(), shown)};
}

void SessionLogExporter::startExport(const TrainingRunReview& review, const LogFormat& format,
                                     QWidget* anchor) {
  const QPointer<QWidget> guardedAnchor(anchor);
  fireAndForget(
      [](SessionLogExporter* self, std::weak_ptr<bool> alive, TrainingRunReview review,
         LogFormat format, QPointer<QWidget> anchor) -> QCoro::Task<void> {
        QCoro::Task<LogExportResult> exporting = self->exportLog(std::move(review), format, anchor);
        const LogExportResult result = co_await std::move(exporting);
        if (alive.expired()) co_return;
        if (!result.message.isEmpty() && anchor) {
          SnackBar::show(*anchor, result.message, self->scheduler_,
                         result.status == LogExportResult::Status::Saved ? 6000 : 8000);
        }
        emit self->exportFinished(result);
      }(this, alive_, review, format, guardedAnchor),
      u"session log export"_s);
}

}  // namespace voxpile
