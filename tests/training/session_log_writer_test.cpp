// Exporting a session's log without a screen: its contacts read from a real database, the file
// written, and the folder offered for the next export.
#include "training/session_log_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>

#include "common/manual_scheduler.h"
#include "contest_type/bundled_dxcc.h"
#include "db/app_database.h"
#include "support/temp_settings.h"
#include "support/wait.h"
#include "training/session_log_samples.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using Status = LogExportResult::Status;

// Returns a reference into the format table. It looks the row up by name, so the tests do not
// depend on the table's order, and it throws if the row is missing.
const LogFormat& adif() {
  for (const LogFormat& format : logFormats()) {
    if (format.name == u"ADIF") return format;
  }
  throw std::runtime_error("no ADIF format");
}

TrainingRunReview wpxSession(const QString& runId) { return logtest::review(runId, u"CQ-WPX"_s); }

// Holds a database, settings and a temporary folder for each test, on top of the country data that
// dxcc() gives. The station call is set in the constructor, before a writer is made.
class SessionLogWriterTest : public BundledDxccTest {
 protected:
  SessionLogWriterTest() { settings.settings().setStationCallsign(u"W1AW"_s); }

  // Logs a contact without mistakes: the logged and the correct texts are the same. A failed
  // ASSERT here ends only this helper, not the test that called it.
  void logContact(const QString& runId, qint64 seconds, const QString& call) {
    QsoTableData row;
    row.runId = runId;
    row.utcInSeconds = seconds;
    row.stationCallsign = u"W1AW"_s;
    row.callsign = row.callsignCorrect = call;
    row.exchange = row.exchangeCorrect = u"1"_s;
    ASSERT_TRUE(waitOrThrow(database.insertQso(row)).has_value());
  }

  ManualScheduler scheduler;
  TempSettings settings{scheduler};
  // The lambda is a coroutine and captures nothing. A capture would live in the lambda object, not
  // in the coroutine frame, and could be gone when the coroutine resumes.
  AppDatabase database{[]() -> QCoro::Task<DatabaseBootstrap> { co_return DatabaseBootstrap{}; }};
  QTemporaryDir dir;
};

TEST_F(SessionLogWriterTest, WritesTheSessionsContactsAndOffersTheFolderLastSavedTo) {
  logContact(u"run"_s, 75, u"K2XX"_s);
  // A contact of another run, logged between the two wanted ones, shows whether reading filters by
  // run id.
  logContact(u"other"_s, 80, u"JA1XX"_s);
  logContact(u"run"_s, 90, u"N2QQ"_s);
  SessionLogWriter writer(database, dxcc(), settings.settings());
  const SessionLogRead read = waitOrThrow(writer.readLog(wpxSession(u"run"_s), adif()));
  ASSERT_TRUE(read.log.has_value());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Nothing has been exported yet, so the Documents folder is offered. The file name joins call,
  // contest and start time to the minute.
  EXPECT_EQ(writer.suggestedPath(*read.log, adif()),
            QDir(documents).filePath(u"W1AW-CQ-WPX-SSB-20240501-1200.adi"_s));

  const QString path = dir.filePath(u"wpx.adi"_s);
  const LogExportResult saved = waitOrThrow(writer.writeLog(*read.log, adif(), path));
  EXPECT_EQ(saved.status, Status::Saved);
  EXPECT_EQ(saved.message, u"ADIF log saved to "_s + QDir::toNativeSeparators(path));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // This session's two contacts, not the other session's.
  EXPECT_EQ(bytes.count("<EOR>"), 2);
  // ADIF puts the length of the value in the tag, so the four-character call K2XX is written as
  // <CALL:4>K2XX.
  EXPECT_TRUE(bytes.contains("<CALL:4>K2XX ") && bytes.contains("<CALL:4>N2QQ "));
  // The successful write changed the folder offered, while the suggested name stays the same.
  EXPECT_EQ(writer.suggestedPath(*read.log, adif()),
            QDir(dir.path()).filePath(u"W1AW-CQ-WPX-SSB-20240501-1200.adi"_s));

  // A write that fails says where and why, and the folder offered stays the one saved to.
  const QString nowhere = dir.filePath(u"missing/wpx.adi"_s);
  // The folder "missing" was never created, so the file cannot be opened for writing.
  const LogExportResult failed = waitOrThrow(writer.writeLog(*read.log, adif(), nowhere));
  EXPECT_EQ(failed.status, Status::Failed);
  // Only the start of the message is compared, since the reason after the colon comes from the
  // system.
  EXPECT_TRUE(failed.message.startsWith(u"Could not save the log to "_s +
                                        QDir::toNativeSeparators(nowhere) + u": "_s))
      << failed.message.toStdString();
  EXPECT_TRUE(writer.suggestedPath(*read.log, adif()).startsWith(dir.path() + u'/'));
}

TEST_F(SessionLogWriterTest, ASessionWithoutContactsOrWhoseContactsCannotBeReadHasNoLog) {
  SessionLogWriter writer(database, dxcc(), settings.settings());
  const SessionLogRead empty = waitOrThrow(writer.readLog(wpxSession(u"no-contacts"_s), adif()));
  EXPECT_FALSE(empty.log.has_value());
  EXPECT_EQ(empty.outcome.status, Status::NothingToExport);
  EXPECT_EQ(empty.outcome.message, u"This session has no logged contacts to export."_s);

  AppDatabase broken([]() -> QCoro::Task<DatabaseBootstrap> {
    throw std::runtime_error("the disk is gone");
    // Never reached, but the co_return makes this lambda a coroutine, so the exception is
    // delivered through the task and not thrown by the call itself.
    co_return DatabaseBootstrap{};
  });
  SessionLogWriter brokenWriter(broken, dxcc(), settings.settings());
  // The database error must come back as a Failed outcome that carries its text; an exception
  // leaving readLog would fail the test.
  const SessionLogRead failed = waitOrThrow(brokenWriter.readLog(wpxSession(u"run"_s), adif()));
  EXPECT_FALSE(failed.log.has_value());
  EXPECT_EQ(failed.outcome.status, Status::Failed);
  EXPECT_EQ(failed.outcome.message, u"Could not read the session's contacts: the disk is gone"_s);
}

}  // namespace
}  // namespace voxpile
