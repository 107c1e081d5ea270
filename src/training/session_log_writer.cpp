/*
 * Exports a finished session either as a contact log in a chosen format or as a session file that
 * holds what a replay needs. Both ways go in steps: a read task gives the data or the outcome that
 * ends the export, suggestedPath offers a file name, and a write task turns the data into bytes
 * for the shared writeFile. The tasks suspend while the database or the worker pool works, and the
 * writer may be destroyed meanwhile, so they check for that before touching a member again. A
 * successful write moves startFolder_, where later suggestions begin.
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
// The name of the session file in log lines.
constexpr QStringView kSessionFileName = u"Session";

}  // namespace

SessionLogWriter::SessionLogWriter(AppDatabase& database, const DxccManager& dxcc,
                                   const AppSettings& settings)
    : database_(database),
      dxcc_(dxcc),
      settings_(settings),
      startFolder_(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {
  // Qt gives an empty path when it cannot determine the documents folder; the home folder then
  // keeps suggestions from becoming relative paths.
  if (startFolder_.isEmpty()) startFolder_ = QDir::homePath();
}

SessionLogWriter::~SessionLogWriter() { *alive_ = false; }

QCoro::Task<SessionLogRead> SessionLogWriter::readLog(TrainingRunReview review, LogFormat format) {
  // A local weak pointer lives in the task's own frame, so it can be tested after the writer is
  // gone. It expires when the writer's alive_ member, the owner of the flag, is destroyed.
  const std::weak_ptr<bool> alive = alive_;
  QList<QsoTableData> rows;
  try {
    QCoro::Task<QList<QsoTableData>> reading = database_.qsosOfRun(review.metadata().runId());
    rows = co_await std::move(reading);
  } catch (const std::exception& error) {
    const QString text = QString::fromStdString(error.what());
    log().warn(u"Reading a session's contacts for the log export failed", kCategory,
               {{u"runId"_s, review.metadata().runId()}, {u"format"_s, format.name.toString()}},
               text);
    co_return SessionLogRead{std::nullopt,
                             {LogExportResult::Status::Failed, {},
                              u"Could not read the session's contacts: %1"_s.arg(text)}};
  }
  // From here on dxcc_ and settings_ are used, which is only valid while the writer exists. The
  // default result has the status Cancelled and no message, so the operator is told nothing.
  if (alive.expired()) co_return SessionLogRead{};
  if (rows.isEmpty()) {
    co_return SessionLogRead{std::nullopt,
                             {LogExportResult::Status::NothingToExport, {},
                              u"This session has no logged contacts to export."_s}};
  }

  const ContestDefinition& definition = ContestRegistry::byId(review.metadata().contestId());
  // The callsign stored with the first contact wins over the one in the settings, which may have
  // changed since the session. A blank stored callsign falls back to the settings. first() relies
  // on the empty list having been turned away above.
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
  // The log is formatted here on the calling thread; only the disk write goes to the pool.
  // sessionLog is not moved from, because its run id and number of entries are still needed for
  // the log line.
  QByteArray bytes = format.write(sessionLog, QString::fromLatin1(build_info::kVersion),
                                  QDateTime::currentDateTimeUtc());
  return writeFile(std::move(bytes), std::move(path), sessionLog.runId, format.name.toString(),
                   sessionLog.entries.size());
}

// The parameters are taken by value because this coroutine outlives the calls of writeLog and
// writeSessionFile, whose own arguments are gone once they return the task. `name` also selects
// the wording: "Session" gives the session file's messages, any other name those of a log.
QCoro::Task<LogExportResult> SessionLogWriter::writeFile(QByteArray bytes, QString path,
                                                         QString runId, QString name,
                                                         qint64 contacts) {
  const std::weak_ptr<bool> alive = alive_;
  // The lambda holds its own copies of the path and the bytes, so the job on the pool depends on
  // neither the writer nor this frame. It returns an error text, or nothing when the write
  // succeeded.
  QCoro::Task<std::optional<QString>> writing = runOnWorkerPool(
      *QThreadPool::globalInstance(), [path, bytes] { return writeFileAtomically(path, bytes); });
  const std::optional<QString> error = co_await std::move(writing);
  // The write has finished by now, whatever became of the writer; only the report and the change
  // of startFolder_ are dropped.
  if (alive.expired()) co_return LogExportResult{};
  // Native separators are for the messages only; the result keeps the path as it was given.
  const QString shown = QDir::toNativeSeparators(path);
  if (error) {
    log().warn(u"Writing an exported log failed", kCategory,
               {{u"runId"_s, runId}, {u"format"_s, name}}, *error);
    co_return LogExportResult{LogExportResult::Status::Failed, path,
                              u"Could not save the %1 to %2: %3"_s.arg(
                                  name == kSessionFileName ? u"session"_s : u"log"_s, shown,
                                  *error)};
  }
  // Reached only after a successful write, so a folder that could not be written to is not offered
  // next time. The absolute form keeps later suggestions independent of how `path` was spelled.
  startFolder_ = QFileInfo(path).absolutePath();
  log().info(u"Session log exported", kCategory,
             {{u"runId"_s, runId}, {u"format"_s, name}, {u"contacts"_s, contacts}});
  if (name == kSessionFileName) {
    co_return LogExportResult{LogExportResult::Status::Saved, path,
                              u"Session saved to %1: check it with voxpile --verify"_s.arg(shown)};
  }
  co_return LogExportResult{LogExportResult::Status::Saved, path,
                            u"%1 log saved to %2"_s.arg(name, shown)};
}

QCoro::Task<SessionFileRead> SessionLogWriter::readSessionFile(TrainingRunReview review) {
  const std::weak_ptr<bool> alive = alive_;
  const QString runId = review.metadata().runId();
  QList<EventLogTableData> events;
  QList<QsoTableData> contacts;
  try {
    QCoro::Task<QList<EventLogTableData>> readingEvents = database_.eventsOfRun(runId);
    events = co_await std::move(readingEvents);
    // The second read goes through database_, a member, so the writer must be checked between the
    // two reads and not only after them.
    if (alive.expired()) co_return SessionFileRead{};
    QCoro::Task<QList<QsoTableData>> readingContacts = database_.qsosOfRun(runId);
    contacts = co_await std::move(readingContacts);
  } catch (const std::exception& error) {
    const QString text = QString::fromStdString(error.what());
    log().warn(u"Reading a session's record for the session export failed", kCategory,
               {{u"runId"_s, runId}}, text);
    co_return SessionFileRead{std::nullopt,
                              {LogExportResult::Status::Failed, {},
                               u"Could not read the session's record: %1"_s.arg(text)}};
  }
  if (alive.expired()) co_return SessionFileRead{};

  SessionFile file;
  file.programVersion = QString::fromLatin1(build_info::kVersion);
  file.exportedAt = QDateTime::currentDateTimeUtc();
  file.review = review;
  bool hasStation = false;
  bool hasStop = false;
  try {
    // Rows of other types are passed over. A row of a known type that does not decode ends the
    // whole export, since a file lacking one answer or input could not replay the session exactly.
    for (const EventLogTableData& row : events) {
      if (row.eventType == SessionStationRecord::kType) {
        file.station = SessionStationRecord::decode(row.payload);
        hasStation = true;
      } else if (row.eventType == TrainingRunEvent::kAnswerType) {
        file.answers.append(TrainingRunEvent::decode(row.payload));
      } else if (row.eventType == TrainingRunEvent::kKeyerType) {
        file.recordings.append(TrainingRunEvent::decode(row.payload));
      } else if (OperatorInputEvent::isInputType(row.eventType)) {
        file.inputs.append(OperatorInputEvent::decode(row.payload));
        // Once a stop input is seen the flag stays true, whatever inputs follow it.
        hasStop = hasStop || file.inputs.last().kind() == OperatorInputEvent::Kind::Stop;
      }
    }
  } catch (const std::exception& error) {
    const QString text = QString::fromStdString(error.what());
    log().warn(u"A session's event log does not decode", kCategory, {{u"runId"_s, runId}}, text);
    co_return SessionFileRead{std::nullopt,
                              {LogExportResult::Status::Failed, {},
                               u"The session's record is damaged and cannot be exported: %1"_s.arg(
                                   text)}};
  }
  // Tested before the stop: a session with neither a station record nor a stop input gets this
  // message, not the one about being cut short.
  if (!hasStation) {
    co_return SessionFileRead{
        std::nullopt,
        {LogExportResult::Status::NothingToExport, {},
         u"This session was recorded before Voxpile kept the operator's keys, so it cannot be "
         "replayed exactly and cannot be exported for verification. Its log can still be "
         "exported."_s}};
  }
  if (!hasStop) {
    co_return SessionFileRead{
        std::nullopt,
        {LogExportResult::Status::NothingToExport, {},
         u"This session was cut short before it ended, so it cannot be replayed exactly and "
         "cannot be exported for verification."_s}};
  }
  // The loop copies each contact so that its row id and run id, which belong to this database, can
  // be cleared before it goes into the file. An empty list is accepted here, unlike in readLog.
  for (QsoTableData contact : contacts) {
    contact.id = 0;
    contact.runId.clear();
    file.contacts.append(contact);
  }
  co_return SessionFileRead{std::move(file), {}};
}

QString SessionLogWriter::suggestedPath(const SessionFile& file) const {
  // Borrows the naming of logs by filling just the callsign, contest and start time of a
  // SessionLog. The callsign is the one recorded with the session, not the current setting.
  SessionLog named;
  named.stationCallsign = file.station.stationCallsign;
  named.contestId = file.review.metadata().contestId();
  named.startedAt = file.review.metadata().startedAt();
  const LogFormat sessionFormat{kSessionFileName, SessionFile::kExtension, {}, {}, nullptr};
  return QDir(startFolder_).filePath(suggestedLogFileName(sessionFormat, named));
}

QCoro::Task<LogExportResult> SessionLogWriter::writeSessionFile(SessionFile file, QString path) {
  // Encoded before the task starts, as `file` does not outlive this call.
  QByteArray bytes = file.encode();
  return writeFile(std::move(bytes), std::move(path), file.review.metadata().runId(),
                   kSessionFileName.toString(), file.contacts.size());
}

}  // namespace voxpile
