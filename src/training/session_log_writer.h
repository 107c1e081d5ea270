// The work of exporting a finished session's log that needs no screen: reading the session's
// contacts from the database, building its log, suggesting where to save it and writing the file
// in one of the export formats.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "training/log_export.h"
#include "training/log_formats.h"
#include "training/session_file.h"
#include "training/training_run_review.h"

namespace voxpile {

class AppDatabase;
class AppSettings;
class DxccManager;

struct LogExportResult {
  enum class Status { Saved, Cancelled, NothingToExport, Failed };
  Status status = Status::Cancelled;
  QString path;     // the file written, when saved
  QString message;  // what to tell the operator; empty when cancelled
};

// A session's file for verification read for export, or the outcome that ends the export before a
// file is asked for.
struct SessionFileRead {
  std::optional<SessionFile> file;
  LogExportResult outcome;
};

// A session's log read for export, or the outcome that ends the export before a file is asked for.
struct SessionLogRead {
  std::optional<SessionLog> log;
  // Without a log: NothingToExport, Failed, or Cancelled when the writer went away meanwhile.
  LogExportResult outcome;
};

class SessionLogWriter {
 public:
  // The services must outlive the writer.
  SessionLogWriter(AppDatabase& database, const DxccManager& dxcc, const AppSettings& settings);
  ~SessionLogWriter();
  SessionLogWriter(const SessionLogWriter&) = delete;
  SessionLogWriter& operator=(const SessionLogWriter&) = delete;

  // Reads the contacts of `review`'s session and builds its log: the serial numbers are those the
  // session sent, other exchanges the station's current settings for that contest, which is what
  // the operator sends unless they changed since. A session without stored contacts has nothing
  // to export. `format` is named in the log lines.
  QCoro::Task<SessionLogRead> readLog(TrainingRunReview review, LogFormat format);

  // Where to offer saving `log` in `format`: its suggested file name in the documents folder, or
  // in the folder a log was last saved to.
  QString suggestedPath(const SessionLog& log, const LogFormat& format) const;

  // Writes `sessionLog` in `format` to `path` on the worker pool; a failed write leaves any
  // earlier file at `path` as it was.
  QCoro::Task<LogExportResult> writeLog(SessionLog sessionLog, LogFormat format, QString path);

  // Reads everything `review`'s session needs to be replayed from the database: the station's
  // settings, the answers, the operator's inputs and the contacts. A session recorded before the
  // inputs were kept, or cut short before it ended, cannot be replayed exactly: the outcome says
  // so in words.
  QCoro::Task<SessionFileRead> readSessionFile(TrainingRunReview review);
  // Where to offer saving `file`: like a log, with the session file's extension.
  QString suggestedPath(const SessionFile& file) const;
  // Writes `file` to `path` on the worker pool, as writeLog does.
  QCoro::Task<LogExportResult> writeSessionFile(SessionFile file, QString path);

 private:
  // Writes `bytes` (what `name` says they are) and tells how it went.
  QCoro::Task<LogExportResult> writeFile(QByteArray bytes, QString path, QString runId,
                                         QString name, qint64 contacts);

  AppDatabase& database_;
  const DxccManager& dxcc_;
  const AppSettings& settings_;
  QString startFolder_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
