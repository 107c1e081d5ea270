/*
 * Exports a finished session in steps that a caller runs in order: read the contacts and build the
 * log, suggest a path, then write the file. Reading and writing are coroutines that may resume
 * after the writer is gone, so both test a weak pointer before they touch a member again. Failures
 * come back as a result with a message for the operator and are logged here as well. A successful
 * write also moves the folder that the next suggestion starts from.
 */
#include "training/session_log_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>

#include "common/atomic_file.h"
#include "common/worker_pool.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "contest_type/station_exchange_settings.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "settings/app_settings.h"
#include "voxpile/build_info.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
// The category the export's lines are logged under, as the operator's action that starts it.
constexpr QStringView kCategory = u"ui.export";

}  // namespace

SessionLogWriter::SessionLogWriter(AppDatabase& database, const DxccManager& dxcc,
                                   const AppSettings& settings)
    : database_(database),
      dxcc_(dxcc),
      settings_(settings),
      startFolder_(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {
  // Qt returns an empty path when it can't determine the location.
  if (startFolder_.isEmpty()) startFolder_ = QDir::homePath();
}

SessionLogWriter::~SessionLogWriter() { *alive_ = false; }

// The parameters are taken by value because they are used after the suspension, when the caller's
// own objects may no longer exist.
QCoro::Task<SessionLogRead> SessionLogWriter::readLog(TrainingRunReview review, LogFormat format) {
  // alive_ is the only lasting owner of the flag, so this pointer expires when the writer's
  // members are destroyed. It lives in the coroutine itself and can be tested without touching the
  // writer.
  const std::weak_ptr<bool> alive = alive_;
  QList<QsoTableData> rows;
  try {
    QCoro::Task<QList<QsoTableData>> reading = database_.qsosOfRun(review.metadata().runId());
    rows = co_await std::move(reading);
  } catch (const std::exception& error) {
    // This path uses only parameters and locals, so it needs no test of whether the writer still
    // exists.
    const QString text = QString::fromStdString(error.what());
    log().warn(u"Reading a session's contacts for the log export failed", kCategory,
               {{u"runId"_s, review.metadata().runId()}, {u"format"_s, format.name.toString()}},
               text);
    co_return SessionLogRead{std::nullopt,
                             {LogExportResult::Status::Failed, {},
                              u"Could not read the session's contacts: %1"_s.arg(text)}};
  }
  // Must come before settings_ and dxcc_ are used below. The default result has no log and the
  // status Cancelled, with no message.
  if (alive.expired()) co_return SessionLogRead{};
  if (rows.isEmpty()) {
    co_return SessionLogRead{std::nullopt,
                             {LogExportResult::Status::NothingToExport, {},
                              u"This session has no logged contacts to export."_s}};
  }

  const ContestDefinition& definition = ContestRegistry::byId(review.metadata().contestId());
  // The callsign stored with the first contact stands for the whole session; the current setting
  // steps in only when that one is blank after trimming.
  QString stationCallsign = rows.first().stationCallsign.trimmed();
  if (stationCallsign.isEmpty()) stationCallsign = settings_.stationCallsign().trimmed();
  const std::shared_ptr<const ContestType> contestType = createContestType(
      definition, dxcc_, stationCallsign, stationExchangeConfig(settings_, definition.id()));
  co_return SessionLogRead{
      sessionLogFromQsos(review, rows, *contestType, settings_.stationCallsign()), {}};
}

QString SessionLogWriter::suggestedPath(const SessionLog& log, const LogFormat& format) const {
  return QDir(startFolder_).filePath(suggestedLogFileName(format, log));
}

QCoro::Task<LogExportResult> SessionLogWriter::writeLog(SessionLog sessionLog, LogFormat format,
                                                        QString path) {
  const std::weak_ptr<bool> alive = alive_;
  // The bytes are complete before the work is handed over, and the worker gets its own copies of
  // path and bytes, so the write doesn't depend on the writer staying alive.
  const QByteArray bytes = format.write(sessionLog, QString::fromLatin1(build_info::kVersion),
                                        QDateTime::currentDateTimeUtc());
  QCoro::Task<std::optional<QString>> writing = runOnWorkerPool(
      *QThreadPool::globalInstance(), [path, bytes] { return writeFileAtomically(path, bytes); });
  const std::optional<QString> error = co_await std::move(writing);
  // startFolder_ is changed below, so the writer must still exist; if not, the result is the
  // default Cancelled, whether or not the file was written.
  if (alive.expired()) co_return LogExportResult{};
  const QString shown = QDir::toNativeSeparators(path);
  const QString name = format.name.toString();
  if (error) {
    log().warn(u"Writing an exported log failed", kCategory,
               {{u"runId"_s, sessionLog.runId}, {u"format"_s, name}}, *error);
    co_return LogExportResult{LogExportResult::Status::Failed, path,
                              u"Could not save the log to %1: %2"_s.arg(shown, *error)};
  }
  // Reached only after a successful write, so a failed one doesn't change the next suggestion.
  startFolder_ = QFileInfo(path).absolutePath();
  log().info(u"Session log exported", kCategory,
             {{u"runId"_s, sessionLog.runId},
              {u"format"_s, name},
              {u"contacts"_s, qint64(sessionLog.entries.size())}});
  co_return LogExportResult{LogExportResult::Status::Saved, path,
                            u"%1 log saved to %2"_s.arg(name, shown)};
}

}  // namespace voxpile
