/*
 * Runs AppDatabase against real SQLite files in temporary directories, and against databases in
 * memory, and checks what it stores, reports and announces. The helpers at the top build rows and
 * look at a file through a connection of their own, so the schema tests can judge the file itself
 * and not only what AppDatabase says about it. Queries are coroutine tasks: waitOrThrow waits for
 * the result and rethrows a failure in the test. Opening is part of the first query, so a test
 * that inspects the file waits for a query first, and closes the database where the final state
 * matters. The live query tests also need the event loop to turn, because deliveries arrive as
 * signals.
 */
#include "db/app_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QPromise>
#include <QSignalSpy>

#include "db/qso_run_watch.h"
#include "db/sqlite.h"
#include "db_test_support.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using dbtest::openDatabase;
using dbtest::spinUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// An empty `callsignCorrect` stands for a callsign copied without error, so both columns get the
// same text. The id keeps its default, because the database assigns the real one.
QsoTableData qso(const QString& runId, qint64 utcInSeconds, const QString& callsign,
                 const QString& callsignCorrect = {}) {
  QsoTableData row;
  row.utcInSeconds = utcInSeconds;
  row.runId = runId;
  row.stationCallsign = QStringLiteral("K1ABC");
  row.callsign = callsign;
  row.callsignCorrect = callsignCorrect.isEmpty() ? callsign : callsignCorrect;
  // The two exchanges differ on purpose: a query that mixed up the columns would fail the
  // whole-row comparisons.
  row.exchange = QStringLiteral("59 14");
  row.exchangeCorrect = QStringLiteral("59 15");
  return row;
}

// The payload repeats the time, so 300 gives {"at":300} and a row can be recognised by its payload
// alone. The creation time is left unset, since insertEvents stamps it.
EventLogTableData event(const QString& runId, qint64 elapsedMs, const QString& type = u"answer"_s) {
  EventLogTableData row;
  row.runId = runId;
  row.elapsedMs = elapsedMs;
  row.eventType = type;
  row.payload = QStringLiteral(R"({"at":%1})").arg(elapsedMs);
  return row;
}

// An empty zone is stored as NULL, which is how a prefix without a known zone is told from one
// with a number.
PrefixTableData prefix(const QString& call, int dxccId, const QString& continent,
                       std::optional<int> cqz, std::optional<int> ituz) {
  return PrefixTableData{0, call, dxccId, continent, cqz, ituz};
}

// Stored rows carry an id from the database, so a comparison with the row that was passed in has
// to leave the id out.
QsoTableData withoutId(QsoTableData row) {
  row.id = 0;
  return row;
}

// "name type notnull pk" of each column, for comparing table shapes.
QStringList shapeOf(sqlite::Connection& connection, const QString& table) {
  sqlite::Statement statement = connection.prepare(
      QStringLiteral(R"(SELECT name, type, "notnull", pk FROM pragma_table_info(?1))"));
  statement.bind(1, table);
  QStringList columns;
  while (statement.step()) {
    columns.append(QStringLiteral("%1 %2 %3 %4")
                       .arg(statement.columnText(0), statement.columnText(1))
                       .arg(statement.columnInt(2))
                       .arg(statement.columnInt(3)));
  }
  return columns;
}

// SQLite keeps no SQL text for the indexes it makes by itself, such as the one behind the TEXT
// primary key of run_table. The NULL check drops those, so only indexes made by a CREATE INDEX
// remain, in name order.
QStringList indexesOf(sqlite::Connection& connection) {
  sqlite::Statement statement = connection.prepare(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = ?1 AND sql IS NOT NULL ORDER BY name"));
  statement.bind(1, QStringLiteral("index"));
  QStringList names;
  while (statement.step()) names.append(statement.columnText(0));
  return names;
}

// Reads the number without going through AppDatabase, so it also works on a file that AppDatabase
// refuses to open or would upgrade.
int userVersionOf(const QString& path) {
  auto connection = sqlite::Connection::open(path, false);
  return static_cast<int>(connection.scalar(QStringLiteral("PRAGMA user_version")));
}

// ---------------------------------------------------------------------------------------------
// Schema creation and upgrades

const QString kQsoTableSql = QStringLiteral(
    "CREATE TABLE qso_table (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "utc_in_seconds INTEGER NOT NULL, run_id TEXT NOT NULL, station_callsign TEXT NOT NULL, "
    "callsign TEXT NOT NULL, callsign_correct TEXT NOT NULL, exchange TEXT NOT NULL, "
    "exchange_correct TEXT NOT NULL)");
// Part of the schema from version 2 on; a version 1 file has no event table at all.
const QString kEventTableSql = QStringLiteral(
    "CREATE TABLE event_log_table (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "run_id TEXT NOT NULL, elapsed_ms INTEGER NOT NULL, event_type TEXT NOT NULL, "
    "payload TEXT NOT NULL, created_at_utc INTEGER NOT NULL)");
// The shape before version 3. An upgrade from here has to add cqz and ituz.
const QString kPrefixTableWithoutZonesSql = QStringLiteral(
    "CREATE TABLE prefix_table (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "call TEXT NOT NULL, dxcc_id INTEGER NOT NULL, continent TEXT NOT NULL)");
const QString kPrefixTableSql = QStringLiteral(
    "CREATE TABLE prefix_table (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "call TEXT NOT NULL, dxcc_id INTEGER NOT NULL, continent TEXT NOT NULL, cqz INTEGER, "
    "ituz INTEGER)");

// Present from version 6 on. The two end columns may be NULL, because a run that is still going
// has neither an end time nor a reason.
const QString kRunTableSql = QStringLiteral(
    "CREATE TABLE run_table (run_id TEXT NOT NULL PRIMARY KEY, contest_id TEXT NOT NULL, "
    "contest_name TEXT NOT NULL, mode_id TEXT NOT NULL, difficulty_id TEXT NOT NULL, "
    "question_seed INTEGER NOT NULL, audio_seed INTEGER NOT NULL, app_version TEXT NOT NULL, "
    "started_at_utc INTEGER NOT NULL, ended_at_utc INTEGER, end_reason TEXT)");

// The ids 1 to 3 are not written by buildDatabaseAtVersion; they are what AUTOINCREMENT hands out
// in a new table, so the order here must stay the insertion order. The rows of run-a come before
// that of run-b, which lets a test join the two query results and compare them with this list.
const QList<QsoTableData> kOldQsos = {
    {1, 12, u"run-a"_s, u"K1ABC"_s, u"DL1XYZ"_s, u"DL1XYZ"_s, u"59 14"_s, u"59 14"_s},
    {2, 40, u"run-a"_s, u"K1ABC"_s, u"F5AB"_s, u"F5ABC"_s, u"59 15"_s, u"59 14"_s},
    {3, 7, u"run-b"_s, u"W9XX"_s, u"JA1AA"_s, u"JA1AA"_s, u"59 25"_s, u"59 25"_s},
};

// Writes a database file the way version `version` of the program left it.
void buildDatabaseAtVersion(const QString& path, int version) {
  auto connection = sqlite::Connection::open(path);
  connection.exec(kQsoTableSql);
  connection.exec(version < 3 ? kPrefixTableWithoutZonesSql : kPrefixTableSql);
  if (version >= 2) connection.exec(kEventTableSql);
  // The run is stored as already ended. An upgrade from version 6 must therefore find one run that
  // waits for a summary and none that is unfinished.
  if (version >= 6) {
    connection.exec(kRunTableSql);
    connection.exec(
        u"INSERT INTO run_table VALUES ('run-a', 'CQ-WPX', 'CQ WPX', 'run', 'standard', 1, 2, "
        "'0.1.0', 1714564800000, 1714566600000, 'stopped')"_s);
  }

  sqlite::Statement insertQso = connection.prepare(QStringLiteral(
      "INSERT INTO qso_table (utc_in_seconds, run_id, station_callsign, callsign, "
      "callsign_correct, exchange, exchange_correct) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
  for (const QsoTableData& row : kOldQsos) {
    // SQLite does not accept new bindings on a statement that has been stepped and not reset, so
    // every round starts with a reset.
    insertQso.reset();
    insertQso.bind(1, row.utcInSeconds)
        .bind(2, row.runId)
        .bind(3, row.stationCallsign)
        .bind(4, row.callsign)
        .bind(5, row.callsignCorrect)
        .bind(6, row.exchange)
        .bind(7, row.exchangeCorrect)
        .run();
  }
  // Names no zone columns, so the same statement fits both shapes of the table; where the columns
  // exist, they stay NULL.
  sqlite::Statement insertPrefix = connection.prepare(
      QStringLiteral("INSERT INTO prefix_table (call, dxcc_id, continent) VALUES (?1, ?2, ?3)"));
  for (const auto& [call, dxcc] : {std::pair{u"DL"_s, 230}, std::pair{u"F"_s, 227}}) {
    insertPrefix.reset();
    insertPrefix.bind(1, call).bind(2, dxcc).bind(3, u"EU"_s).run();
  }
  if (version >= 2) {
    sqlite::Statement insertEvent = connection.prepare(QStringLiteral(
        "INSERT INTO event_log_table (run_id, elapsed_ms, event_type, payload, created_at_utc) "
        "VALUES (?1, ?2, ?3, ?4, ?5)"));
    insertEvent.bind(1, u"run-a"_s)
        .bind(2, qint64{1500})
        .bind(3, u"answer"_s)
        .bind(4, u"{}"_s)
        .bind(5, qint64{1700000000000})
        .run();
  }
  connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Each test gets a fresh fixture and with it an empty directory, so files of one test are never
// seen by another. The database under test and the fresh one used for comparison have different
// names and can exist side by side.
class AppDatabaseSchemaTest : public ::testing::Test {
 protected:
  QString path(const QString& name = u"history.sqlite"_s) const { return dir_.filePath(name); }
  // The table shapes of a database created fresh by this program.
  QMap<QString, QStringList> freshShapes() {
    const QString freshPath = path(u"fresh.sqlite"_s);
    {
      // Waiting for the version makes sure the tables have been created, and the inner block
      // closes the database before the file is opened a second time below.
      auto db = openDatabase(freshPath);
      EXPECT_EQ(waitOrThrow(db->userVersion()), AppDatabase::kSchemaVersion);
    }
    auto connection = sqlite::Connection::open(freshPath, false);
    QMap<QString, QStringList> shapes;
    for (const QString& table :
         {u"qso_table"_s, u"event_log_table"_s, u"prefix_table"_s, u"run_table"_s,
          u"session_summary_table"_s}) {
      shapes.insert(table, shapeOf(connection, table));
    }
    return shapes;
  }

  // Removes the directory and its files when the fixture is destroyed.
  QTemporaryDir dir_;
};

// Each string reads as name, type, NOT NULL flag and primary key flag. "cqz INTEGER 0 0" is a
// column that may be NULL, and "run_id TEXT 1 1" is a required primary key. The order of the
// columns is checked too.
TEST_F(AppDatabaseSchemaTest, NewDatabaseHasAllTablesAtTheCurrentVersion) {
  const QMap<QString, QStringList> shapes = freshShapes();
  EXPECT_THAT(
      shapes.value(u"qso_table"_s),
      ElementsAre("id INTEGER 1 1", "utc_in_seconds INTEGER 1 0", "run_id TEXT 1 0",
                  "station_callsign TEXT 1 0", "callsign TEXT 1 0", "callsign_correct TEXT 1 0",
                  "exchange TEXT 1 0", "exchange_correct TEXT 1 0"));
  EXPECT_THAT(shapes.value(u"event_log_table"_s),
              ElementsAre("id INTEGER 1 1", "run_id TEXT 1 0", "elapsed_ms INTEGER 1 0",
                          "event_type TEXT 1 0", "payload TEXT 1 0", "created_at_utc INTEGER 1 0"));
  EXPECT_THAT(shapes.value(u"prefix_table"_s),
              ElementsAre("id INTEGER 1 1", "call TEXT 1 0", "dxcc_id INTEGER 1 0",
                          "continent TEXT 1 0", "cqz INTEGER 0 0", "ituz INTEGER 0 0"));
  EXPECT_THAT(shapes.value(u"run_table"_s),
              ElementsAre("run_id TEXT 1 1", "contest_id TEXT 1 0", "contest_name TEXT 1 0",
                          "mode_id TEXT 1 0", "difficulty_id TEXT 1 0",
                          "question_seed INTEGER 1 0", "audio_seed INTEGER 1 0",
                          "app_version TEXT 1 0", "started_at_utc INTEGER 1 0",
                          "ended_at_utc INTEGER 0 0", "end_reason TEXT 0 0"));
  EXPECT_THAT(shapes.value(u"session_summary_table"_s),
              ElementsAre("run_id TEXT 1 1", "contest_id TEXT 1 0", "mode_id TEXT 1 0",
                          "difficulty_id TEXT 1 0", "started_at_utc INTEGER 1 0",
                          "duration_ms INTEGER 1 0", "qso_count INTEGER 1 0", "score INTEGER 1 0",
                          "qsos_per_hour REAL 1 0", "score_per_hour REAL 1 0",
                          "callsign_accuracy REAL 0 0", "exchange_accuracy REAL 0 0"));
  // Written as a number and not as kSchemaVersion, so that raising the version makes this test
  // fail until its expectations have been looked at again.
  EXPECT_EQ(userVersionOf(path(u"fresh.sqlite"_s)), 7);
}

// The parameter is the schema version of the file before it is opened.
class AppDatabaseUpgradeTest : public AppDatabaseSchemaTest,
                               public ::testing::WithParamInterface<int> {};

// Takes a file from each older version to the current one in a single opening, then checks the
// data through AppDatabase and the table shapes through a plain connection. The expected shapes
// come from a new database, so an upgraded file and a new one cannot drift apart unnoticed.
TEST_P(AppDatabaseUpgradeTest, KeepsHistoryEmptiesOldPrefixesAndReachesTheCurrentShape) {
  const int from = GetParam();
  const QMap<QString, QStringList> expectedShapes = freshShapes();
  buildDatabaseAtVersion(path(), from);
  {
    auto db = openDatabase(path());
    EXPECT_EQ(waitOrThrow(db->userVersion()), 7);
    QList<QsoTableData> qsos = waitOrThrow(db->qsosOfRun(u"run-a"_s));
    qsos += waitOrThrow(db->qsosOfRun(u"run-b"_s));
    EXPECT_EQ(qsos, kOldQsos);
    // Prefix data older than version 5 is reloaded; version 5's is kept.
    EXPECT_EQ(waitOrThrow(db->allPrefixRows()).size(), from < 5 ? 0 : 2);
    // Sessions from before the run table are taken as ended: none is unfinished.
    EXPECT_THAT(waitOrThrow(db->unfinishedRuns()), IsEmpty());
    // The summaries start empty; the ended run of version 6 is waiting for its summary.
    EXPECT_THAT(waitOrThrow(db->sessionSummaries()), IsEmpty());
    // Only the version 6 file contains a run at all. It has ended and has no summary, so it is
    // listed; for older files the upgrade leaves the list empty.
    const QList<RunTableData> waiting = waitOrThrow(db->endedRunsWithoutSummary());
    EXPECT_EQ(waiting.size(), from >= 6 ? 1 : 0);
    // A version 1 file had no event table, so the upgrade creates an empty one. From version 2 on
    // the stored event must survive with its original creation time, not that of the upgrade.
    const QList<EventLogTableData> events = waitOrThrow(db->eventsOfRun(u"run-a"_s));
    if (from >= 2) {
      ASSERT_EQ(events.size(), 1);
      EXPECT_EQ(events[0].elapsedMs, 1500);
      EXPECT_EQ(events[0].createdAtUtc, 1700000000000);
    } else {
      EXPECT_THAT(events, IsEmpty());
    }
    // The new zone columns take values.
    const QList<PrefixTableData> zoned = {prefix(u"DL"_s, 230, u"EU"_s, 14, 28)};
    // Replacing swaps out the whole table, so one row is expected afterwards even for version 5
    // and 6 files, which still held two.
    waitOrThrow(db->replacePrefixRows(zoned));
    const QList<PrefixTableData> stored = waitOrThrow(db->allPrefixRows());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].cqz, 14);
    EXPECT_EQ(stored[0].ituz, 28);
  }
  // The database was closed at the end of the block above, so this looks at what is really in the
  // file.
  auto connection = sqlite::Connection::open(path(), false);
  for (auto it = expectedShapes.begin(); it != expectedShapes.end(); ++it) {
    EXPECT_EQ(shapeOf(connection, it.key()), it.value()) << it.key().toStdString();
  }
}

// These are all versions below the current 7. For a version 8, a 7 would have to be added here,
// and buildDatabaseAtVersion would have to create the session summary table for it.
INSTANTIATE_TEST_SUITE_P(AppDatabaseUpgrade, AppDatabaseUpgradeTest,
                         ::testing::Values(1, 2, 3, 4, 5, 6));

// An upgrade from version 1 empties the prefix table. If the second opening ran that step again,
// the prefixes stored in between would be lost. The rows are compared with their ids, so deleting
// and inserting them anew would show as well.
TEST_F(AppDatabaseSchemaTest, ReopeningAnUpgradedDatabaseChangesNothing) {
  buildDatabaseAtVersion(path(), 1);
  const QList<PrefixTableData> prefixes = {prefix(u"DL"_s, 230, u"EU"_s, 14, 28),
                                           prefix(u"VK"_s, 150, u"OC"_s, std::nullopt, 59)};
  QList<PrefixTableData> storedPrefixes;
  {
    auto db = openDatabase(path());
    waitOrThrow(db->replacePrefixRows(prefixes));
    storedPrefixes = waitOrThrow(db->allPrefixRows());
  }
  auto db = openDatabase(path());
  EXPECT_EQ(waitOrThrow(db->userVersion()), 7);
  EXPECT_EQ(waitOrThrow(db->allPrefixRows()), storedPrefixes);
  // The third old row is the only one of run-b.
  EXPECT_EQ(waitOrThrow(db->qsosOfRun(u"run-b"_s)), QList<QsoTableData>{kOldQsos[2]});
}

// The old file has no indexes. The first opening upgrades it; the second finds version 7 and
// nothing to upgrade, yet must still bring back an index that has gone missing. Index creation
// therefore cannot depend on the version number.
TEST_F(AppDatabaseSchemaTest, EveryOpenMakesTheRunIndexesWithoutTouchingTheVersion) {
  buildDatabaseAtVersion(path(), 5);
  {
    auto connection = sqlite::Connection::open(path(), false);
    EXPECT_THAT(indexesOf(connection), IsEmpty());
  }
  // The database is a temporary inside the first statement and is closed when that statement ends,
  // before the second connection opens. The count of 2 is the number of old rows in run-a.
  const auto openAndCheck = [&] {
    { EXPECT_EQ(waitOrThrow(openDatabase(path())->qsoCountOfRun(u"run-a"_s)), 2); }
    auto connection = sqlite::Connection::open(path(), false);
    EXPECT_THAT(indexesOf(connection),
                ElementsAre("event_log_table_run_id_idx", "qso_table_run_id_idx"));
    EXPECT_EQ(connection.scalar(u"PRAGMA user_version"_s), 7);
    // An index that exists may still go unused, so the query plan is checked too. Column 3 of its
    // output is the readable description of the step, which names the index chosen.
    sqlite::Statement plan = connection.prepare(
        u"EXPLAIN QUERY PLAN SELECT COUNT(*) FROM qso_table WHERE run_id = ?1"_s);
    plan.bind(1, u"run-a"_s);
    ASSERT_TRUE(plan.step());
    EXPECT_THAT(plan.columnText(3).toStdString(), ::testing::HasSubstr("qso_table_run_id_idx"));
  };
  openAndCheck();
  {
    // Takes away one index while the version stays at 7.
    auto connection = sqlite::Connection::open(path(), false);
    connection.exec(u"DROP INDEX qso_table_run_id_idx"_s);
  }
  openAndCheck();
}

// An older program cannot know what a newer schema means, so it must fail every query and must not
// write to the file. The tables here are those of version 5; only the number makes the file look
// newer.
TEST_F(AppDatabaseSchemaTest, DatabaseFromANewerProgramIsRefusedAndLeftAlone) {
  buildDatabaseAtVersion(path(), 5);
  {
    auto connection = sqlite::Connection::open(path(), false);
    connection.exec(u"PRAGMA user_version = 8"_s);
  }
  // Has to exist before the database is opened, or the logged error would be missed.
  LogCapture capture;
  auto db = openDatabase(path());
  EXPECT_THROW(dbtest::waitOrThrow(db->qsoCountOfRun(u"run-a"_s)), DatabaseError);
  // Later queries get the same failure rather than a half-open database.
  EXPECT_THROW(dbtest::waitOrThrow(db->qsosOfRun(u"run-a"_s)), DatabaseError);
  // A live query reports the failure instead of rows.
  std::unique_ptr<QsoRunWatch> watch = db->watchQsosOfRun(u"run-a"_s);
  // The watch reports its failure by signal, so the test connects first and then turns the event
  // loop until the text arrives.
  QString failure;
  QObject::connect(watch.get(), &QsoRunWatch::failed, watch.get(),
                   [&failure](const QString& error) { failure = error; });
  ASSERT_TRUE(spinUntil([&] { return !failure.isEmpty(); }));
  EXPECT_TRUE(failure.contains(u"newer"_s)) << failure.toStdString();
  // The watch goes first and the database after it; only then is the version read from the file.
  watch.reset();
  db.reset();
  EXPECT_EQ(userVersionOf(path()), 8);
  // Two queries and a watch have failed by now, but there was one failed opening, so one line is
  // logged.
  EXPECT_EQ(dbtest::linesContaining(dbtest::linesAt(capture, LogLevel::Error),
                                    u"database could not be opened"_s)
                .size(),
            1);
}

// ---------------------------------------------------------------------------------------------
// Queries

class AppDatabaseQueriesTest : public ::testing::Test {
 protected:
  // Opens a new database file for each test; its tables appear with the first query.
  void SetUp() override {
    path_ = dir_.filePath(u"history.sqlite"_s);
    db_ = openDatabase(path_);
  }
  // Runs raw SQL on the same file through a second connection (e.g. to add a trigger).
  void rawExec(const QString& sql) {
    waitOrThrow(db_->userVersion());  // the schema exists from here on
    // A trigger is stored in the database file, so it also acts on the statements that `db_` runs
    // later on its own connection.
    auto connection = sqlite::Connection::open(path_, false);
    connection.exec(sql);
  }

  // Members are destroyed in reverse order, so `db_` closes its file before this directory is
  // deleted. Keep the directory declared first.
  QTemporaryDir dir_;
  QString path_;
  std::unique_ptr<AppDatabase> db_;
};

TEST_F(AppDatabaseQueriesTest, InsertReturnsTheStoredRowAndRunsAreKeptApart) {
  QSignalSpy changes(db_.get(), &AppDatabase::tableChanged);
  EXPECT_EQ(waitOrThrow(db_->qsoCountOfRun(u"run-a"_s)), 0);

  const QsoTableData first = qso(u"run-a"_s, 5, u"DL1XYZ"_s);
  QsoTableData ignoredId = qso(u"run-b"_s, 6, u"F5AB"_s, u"F5ABC"_s);
  // An id set by the caller must have no effect; 999 is far from any id this test can reach.
  ignoredId.id = 999;
  const std::optional<QsoTableData> a = waitOrThrow(db_->insertQso(first));
  const std::optional<QsoTableData> b = waitOrThrow(db_->insertQso(ignoredId));
  const std::optional<QsoTableData> c =
      waitOrThrow(db_->insertQso(qso(u"run-a"_s, 9, u"JA1AA"_s)));
  ASSERT_TRUE(a && b && c);
  EXPECT_GT(a->id, 0);
  EXPECT_EQ(withoutId(*a), first);
  EXPECT_EQ(withoutId(*b), withoutId(ignoredId));
  EXPECT_NE(b->id, 999);
  // Ids come from one sequence for the whole table, so they grow in insertion order across runs.
  EXPECT_LT(a->id, b->id);
  EXPECT_LT(b->id, c->id);

  EXPECT_EQ(waitOrThrow(db_->qsosOfRun(u"run-a"_s)), (QList<QsoTableData>{*a, *c}));
  EXPECT_EQ(waitOrThrow(db_->qsosOfRun(u"run-b"_s)), QList<QsoTableData>{*b});
  EXPECT_EQ(waitOrThrow(db_->qsoCountOfRun(u"run-a"_s)), 2);
  EXPECT_EQ(waitOrThrow(db_->qsoCountOfRun(u"run-new"_s)), 0);
  EXPECT_THAT(waitOrThrow(db_->qsosOfRun(u"run-new"_s)), IsEmpty());
  // Each insert is announced once, on the loop.
  ASSERT_EQ(changes.size(), 3);
  // The signal carries the name of the table, which lets a listener ignore changes to others.
  for (const QList<QVariant>& args : changes) EXPECT_EQ(args.at(0).toString(), u"qso_table"_s);
}

// RAISE(IGNORE) skips the row without an error. The insert then succeeds as a statement but stores
// nothing, so the result must be empty and no change may be announced.
TEST_F(AppDatabaseQueriesTest, InsertThatStoresNoRowGivesNothingAndAnnouncesNothing) {
  rawExec(
      u"CREATE TRIGGER skip_test BEFORE INSERT ON qso_table WHEN NEW.callsign = 'SKIP' "
      "BEGIN SELECT RAISE(IGNORE); END"_s);
  QSignalSpy changes(db_.get(), &AppDatabase::tableChanged);
  EXPECT_EQ(waitOrThrow(db_->insertQso(qso(u"run-a"_s, 1, u"SKIP"_s))), std::nullopt);
  EXPECT_EQ(waitOrThrow(db_->qsoCountOfRun(u"run-a"_s)), 0);
  EXPECT_EQ(changes.size(), 0);
}

TEST_F(AppDatabaseQueriesTest, QsosByTimeAreOrderedByTimeThenInsertion) {
  QList<QsoTableData> stored;
  for (const auto& [t, call] : {std::pair{30, u"A1"_s}, std::pair{10, u"B2"_s},
                                std::pair{20, u"C3"_s}, std::pair{10, u"D4"_s}}) {
    stored.append(*waitOrThrow(db_->insertQso(qso(u"run-a"_s, t, call))));
  }
  // Time 1 is earlier than all the others, so this row would come first if the query did not
  // filter by run.
  waitOrThrow(db_->insertQso(qso(u"run-b"_s, 1, u"OTHER"_s)));
  // The stored times are 30, 10, 20 and 10. Sorted, that gives positions 1, 3, 2, 0: B2 and D4
  // share time 10, and B2 was inserted first.
  EXPECT_EQ(waitOrThrow(db_->qsosOfRunByTime(u"run-a"_s)),
            (QList<QsoTableData>{stored[1], stored[3], stored[2], stored[0]}));
  EXPECT_EQ(waitOrThrow(db_->qsosOfRun(u"run-a"_s)), stored);
}

// The times of run-a fall from 300 to 100 to 50 in insertion order, so a query that sorted by time
// and not by id would return them the wrong way round.
TEST_F(AppDatabaseQueriesTest, EventsAreStoredTogetherWithOneTimestampAndReadInIdOrder) {
  QSignalSpy changes(db_.get(), &AppDatabase::tableChanged);
  // Taken just before and just after the writes, the two clock readings enclose every creation
  // time the database may assign.
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  waitOrThrow(
      db_->insertEvents({event(u"run-a"_s, 300), event(u"run-b"_s, 100), event(u"run-a"_s, 100)}));
  waitOrThrow(db_->insertEvents({event(u"run-a"_s, 50)}));
  const qint64 after = QDateTime::currentMSecsSinceEpoch();

  const QList<EventLogTableData> events = waitOrThrow(db_->eventsOfRun(u"run-a"_s));
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ(events[0].elapsedMs, 300);
  EXPECT_EQ(events[1].elapsedMs, 100);
  EXPECT_EQ(events[2].elapsedMs, 50);
  EXPECT_LT(events[0].id, events[1].id);
  EXPECT_LT(events[1].id, events[2].id);
  EXPECT_EQ(events[0].payload, u"{\"at\":300}"_s);
  EXPECT_EQ(events[0].eventType, u"answer"_s);
  const QList<EventLogTableData> other = waitOrThrow(db_->eventsOfRun(u"run-b"_s));
  ASSERT_EQ(other.size(), 1);
  // Rows written together share one creation time.
  EXPECT_EQ(events[0].createdAtUtc, events[1].createdAtUtc);
  EXPECT_EQ(events[0].createdAtUtc, other[0].createdAtUtc);
  EXPECT_GE(events[0].createdAtUtc, before);
  EXPECT_LE(events[2].createdAtUtc, after);
  // Four rows were written in two batches, and a batch is announced once, not once per row.
  EXPECT_EQ(changes.size(), 2);
}

TEST_F(AppDatabaseQueriesTest, EventsAreReadByTypeAndTimeAndDeletedByTypeForRunsNotKept) {
  waitOrThrow(db_->insertEvents({event(u"run-a"_s, 10), event(u"run-a"_s, 20, u"sound"_s),
                                 event(u"run-a"_s, 30, u"sound"_s), event(u"run-a"_s, 40, u"end"_s),
                                 event(u"run-b"_s, 20, u"sound"_s), event(u"run-c"_s, 5, u"sound"_s),
                                 event(u"run-c"_s, 6)}));
  // Reduces rows to their times, which are enough to tell the rows of one run apart here.
  const auto times = [](const QList<EventLogTableData>& rows) {
    QList<qint64> at;
    for (const EventLogTableData& row : rows) at.append(row.elapsedMs);
    return at;
  };
  // Both ends of the time range are included: 20 and 40 are returned. The event at 10 has another
  // type and also lies before the range.
  EXPECT_EQ(times(waitOrThrow(db_->eventsOfRun(u"run-a"_s, {u"sound"_s, u"end"_s}, 20, 40))),
            (QList<qint64>{20, 30, 40}));
  EXPECT_EQ(times(waitOrThrow(db_->eventsOfRun(u"run-a"_s, {u"sound"_s}, 21, 100))),
            (QList<qint64>{30}));
  // A type that reads like SQL is only ever a value.
  EXPECT_THAT(waitOrThrow(db_->eventsOfRun(u"run-a"_s, {u"x') OR ('1'='1"_s}, 0, 100)), IsEmpty());

  // The first list names the types to delete, the second the runs to keep. One sound event of
  // run-b and one of run-c match, which makes 2; the sounds and the end of run-a stay.
  EXPECT_EQ(waitOrThrow(db_->deleteEventsOfOtherRuns({u"sound"_s, u"end"_s}, {u"run-a"_s})), 2);
  EXPECT_EQ(waitOrThrow(db_->eventsOfRun(u"run-a"_s)).size(), 4);
  EXPECT_THAT(waitOrThrow(db_->eventsOfRun(u"run-b"_s)), IsEmpty());
  // The answers of a run not kept stay: a replay still needs them.
  EXPECT_EQ(times(waitOrThrow(db_->eventsOfRun(u"run-c"_s))), (QList<qint64>{6}));
}

// RAISE(ABORT) undoes only the statement that failed. Rows inserted earlier in the same batch
// disappear only if the whole batch is one transaction that is rolled back, and that is what this
// test pins down.
TEST_F(AppDatabaseQueriesTest, AFailingRowLeavesNoneOfItsBatchAndTheErrorReachesTheCaller) {
  rawExec(
      u"CREATE TRIGGER fail_events BEFORE INSERT ON event_log_table "
      "WHEN NEW.event_type = 'boom' BEGIN SELECT RAISE(ABORT, 'event rejected'); END;"
      "CREATE TRIGGER fail_prefixes BEFORE INSERT ON prefix_table "
      "WHEN NEW.call = 'BOOM' BEGIN SELECT RAISE(ABORT, 'prefix rejected'); END"_s);
  const QList<PrefixTableData> original = {prefix(u"DL"_s, 230, u"EU"_s, 14, 28)};
  waitOrThrow(db_->replacePrefixRows(original));
  const QList<PrefixTableData> before = waitOrThrow(db_->allPrefixRows());
  QSignalSpy changes(db_.get(), &AppDatabase::tableChanged);

  // Written out instead of EXPECT_THROW because the message matters: the text raised by the
  // trigger has to reach the caller. The rejected event stands in the middle, so one row has
  // already been inserted when it fails.
  try {
    dbtest::waitOrThrow(db_->insertEvents(
        {event(u"run-a"_s, 1), event(u"run-a"_s, 2, u"boom"_s), event(u"run-a"_s, 3)}));
    ADD_FAILURE() << "insertEvents did not fail";
  } catch (const DatabaseError& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("event rejected"));
  }
  EXPECT_THAT(waitOrThrow(db_->eventsOfRun(u"run-a"_s)), IsEmpty());

  // The first new row is valid and the second fails. The old rows must come back unchanged, ids
  // included, so clearing the table belongs to the same transaction as filling it.
  EXPECT_THROW(dbtest::waitOrThrow(db_->replacePrefixRows(
                   {prefix(u"F"_s, 227, u"EU"_s, 14, 27), prefix(u"BOOM"_s, 1, u"EU"_s, 1, 1)})),
               DatabaseError);
  EXPECT_EQ(waitOrThrow(db_->allPrefixRows()), before);
  // The spy was created after the setup write, so it would show only a change announced by one of
  // the failed writes.
  EXPECT_EQ(changes.size(), 0);

  // The connection is usable after a failed transaction.
  waitOrThrow(db_->insertEvents({event(u"run-a"_s, 4)}));
  EXPECT_EQ(waitOrThrow(db_->eventsOfRun(u"run-a"_s)).size(), 1);
}

TEST_F(AppDatabaseQueriesTest, ARunStaysUnfinishedUntilItEndsOnceAndOnlyOnce) {
  RunTableData first;
  first.runId = u"run-a"_s;
  first.contestId = u"cq-wpx"_s;
  first.contestName = u"CQ WPX"_s;
  first.modeId = u"run"_s;
  first.difficultyId = u"standard"_s;
  first.questionSeed = 41;
  // A negative seed checks that the value is stored and read back with its sign.
  first.audioSeed = -42;
  first.startedAtUtc = 1700000000123;
  RunTableData second = first;
  second.runId = u"run-b"_s;
  second.startedAtUtc = 1700000999000;
  // The run that started later is inserted first, so the order expected below cannot be the order
  // of insertion.
  waitOrThrow(db_->insertRun(second));
  waitOrThrow(db_->insertRun(first));
  // A second row with the same run id is an error and does not replace the first.
  EXPECT_THROW(waitOrThrow(db_->insertRun(first)), DatabaseError);
  EXPECT_EQ(waitOrThrow(db_->unfinishedRuns()), (QList<RunTableData>{first, second}));

  EXPECT_TRUE(waitOrThrow(db_->finishRun(u"run-a"_s, 1700000060000, u"stopped"_s)));
  // The first end holds.
  EXPECT_FALSE(waitOrThrow(db_->finishRun(u"run-a"_s, 1700000070000, u"interrupted"_s)));
  // A run that does not exist gives false, like one that has already ended; neither is an error.
  EXPECT_FALSE(waitOrThrow(db_->finishRun(u"no-such-run"_s, 1, u"stopped"_s)));
  EXPECT_EQ(waitOrThrow(db_->unfinishedRuns()), QList<RunTableData>{second});
  // Compared as a whole row: the time and reason of the first finishRun are there, and those of
  // the second left no trace.
  RunTableData ended = first;
  ended.endedAtUtc = 1700000060000;
  ended.endReason = u"stopped"_s;
  EXPECT_EQ(waitOrThrow(db_->runById(u"run-a"_s)), ended);
  EXPECT_EQ(waitOrThrow(db_->runById(u"no-such-run"_s)), std::nullopt);
}

TEST_F(AppDatabaseQueriesTest, SummariesAreKeptOnePerSessionInTimeOrderWithAbsentAccuracies) {
  // The figures follow from the QSO count. With 12 QSOs the score is 36; the session lasts
  // 1,800,000 ms, half an hour, so the hourly rates are 24 and 72.
  const auto summary = [](const QString& runId, qint64 startedAt, qint64 qsos) {
    SessionSummaryTableData row{runId, u"CQ-WW-SSB"_s, u"run"_s, u"advanced"_s, startedAt,
                                1'800'000, qsos, qsos * 3, qsos * 2.0, qsos * 6.0, 0.75, 0.5};
    // Without QSOs there is no share of correct ones, so both accuracies are absent and not 0.
    if (qsos == 0) row.callsignAccuracy = row.exchangeAccuracy = std::nullopt;
    return row;
  };
  QSignalSpy changes(db_.get(), &AppDatabase::tableChanged);
  // The later session is written first, so reading the early one first shows that the query sorts
  // by start time.
  waitOrThrow(db_->putSessionSummaries({summary(u"late"_s, 2000, 10), summary(u"early"_s, 1000, 0)}));
  // A session summarised again replaces its row.
  waitOrThrow(db_->putSessionSummaries({summary(u"late"_s, 2000, 12)}));
  EXPECT_EQ(waitOrThrow(db_->sessionSummaries()),
            (QList<SessionSummaryTableData>{summary(u"early"_s, 1000, 0),
                                            summary(u"late"_s, 2000, 12)}));
  EXPECT_THAT(waitOrThrow(db_->summarizedRunIds()), UnorderedElementsAre(u"early"_s, u"late"_s));
  ASSERT_EQ(changes.size(), 2);
  EXPECT_EQ(changes[0].at(0).toString(), u"session_summary_table"_s);

  // Only ended runs without a summary wait for one.
  RunTableData run;
  run.contestId = u"CQ-WPX"_s;
  // "late" has ended but already has its summary, and "open" has none but is still running. Only
  // "done" meets both conditions.
  for (const auto& [id, ended] : {std::pair{u"late"_s, true}, std::pair{u"open"_s, false},
                                  std::pair{u"done"_s, true}}) {
    run.runId = id;
    run.endedAtUtc = ended ? std::optional<qint64>(5000) : std::nullopt;
    waitOrThrow(db_->insertRun(run));
  }
  const QList<RunTableData> waiting = waitOrThrow(db_->endedRunsWithoutSummary());
  ASSERT_EQ(waiting.size(), 1);
  EXPECT_EQ(waiting[0].runId, u"done"_s);
}

// Each zone can be absent on its own: VK has no CQ zone and 3Y no ITU zone. The two must not be
// confused or turned into 0.
TEST_F(AppDatabaseQueriesTest, ReplacingPrefixesSwapsTheWholeTableAndAnEmptyListIsIgnored) {
  QSignalSpy changes(db_.get(), &AppDatabase::tableChanged);
  waitOrThrow(db_->replacePrefixRows({prefix(u"DL"_s, 230, u"EU"_s, 14, 28),
                                         prefix(u"VK"_s, 150, u"OC"_s, std::nullopt, 59),
                                         prefix(u"3Y"_s, 24, u"AN"_s, 38, std::nullopt)}));
  const QList<PrefixTableData> first = waitOrThrow(db_->allPrefixRows());
  ASSERT_EQ(first.size(), 3);
  EXPECT_EQ(first[1], (PrefixTableData{first[1].id, u"VK"_s, 150, u"OC"_s, std::nullopt, 59}));
  EXPECT_EQ(first[2].cqz, 38);
  EXPECT_EQ(first[2].ituz, std::nullopt);

  PrefixTableData replacement = prefix(u"JA"_s, 339, u"AS"_s, 25, 45);
  replacement.id = first[0].id;  // ids given by callers are ignored
  waitOrThrow(db_->replacePrefixRows({replacement}));
  const QList<PrefixTableData> second = waitOrThrow(db_->allPrefixRows());
  ASSERT_EQ(second.size(), 1);
  // AUTOINCREMENT does not reuse the ids of deleted rows, so the new row gets a higher id than any
  // row of the old table.
  EXPECT_GT(second[0].id, first[2].id);
  replacement.id = second[0].id;
  EXPECT_EQ(second[0], replacement);

  // An empty list leaves the table as it is and is not announced, which is why two changes are
  // counted below and not three.
  waitOrThrow(db_->replacePrefixRows({}));
  EXPECT_EQ(waitOrThrow(db_->allPrefixRows()), second);
  ASSERT_EQ(changes.size(), 2);
  EXPECT_EQ(changes.at(0).at(0).toString(), u"prefix_table"_s);
}

TEST_F(AppDatabaseQueriesTest, QueriesIssuedBeforeTheLocationIsKnownWaitForOneOpening) {
  // Holds back the location of the database until the test calls finish(), so queries can be
  // issued while it is still unknown.
  QPromise<void> located;
  located.start();
  int locateCalls = 0;
  const QString path = dir_.filePath(u"later.sqlite"_s);
  AppDatabase db([&]() -> QCoro::Task<DatabaseBootstrap> {
    ++locateCalls;
    // The coroutine takes what it needs as parameters, which are copied into its frame. Captures
    // of this inner lambda would not do: it is a temporary and is gone while the coroutine still
    // waits for `ready`.
    return [](QFuture<void> ready, QString path) -> QCoro::Task<DatabaseBootstrap> {
      co_await ready;
      co_return DatabaseBootstrap{std::nullopt, path, 0, std::nullopt, std::nullopt};
    }(located.future(), path);
  });
  QCoro::Task<std::optional<QsoTableData>> insert = db.insertQso(qso(u"run-a"_s, 1, u"DL1XYZ"_s));
  QCoro::Task<int> count = db.qsoCountOfRun(u"run-a"_s);
  // Gives any work that could already run a chance to do so; the checks after it would mean little
  // without this.
  QCoreApplication::processEvents();
  EXPECT_FALSE(insert.isReady());
  EXPECT_FALSE(count.isReady());
  EXPECT_FALSE(QFile::exists(path));

  located.finish();
  EXPECT_TRUE(waitOrThrow(std::move(insert)).has_value());
  // The count sees the inserted row, so waiting queries run in the order they were issued.
  EXPECT_EQ(waitOrThrow(std::move(count)), 1);
  EXPECT_EQ(locateCalls, 1);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_FALSE(waitOrThrow(db.isInMemory()));
}

TEST(AppDatabaseFailureTest, AQueryAfterALocationThatFailedReportsThatFailure) {
  // Work is queued behind the opening rather than after it; when there is nothing to open, the
  // caller still hears why, not only that the database is not open.
  AppDatabase db([]() -> QCoro::Task<DatabaseBootstrap> {
    // The co_return below is never reached, but it makes the lambda a coroutine. The exception is
    // therefore kept in the task and appears when the task is awaited, not when the lambda is
    // called.
    throw std::runtime_error("disk on fire");
    co_return DatabaseBootstrap{};
  });
  // The second round shows that the failure is remembered and not just handed to the first caller.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      waitOrThrow(db.qsoCountOfRun(u"run-a"_s));
      ADD_FAILURE() << "the query succeeded";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "disk on fire");
    }
  }
}

// The same schema and queries work without a file. The data lasts only as long as the database
// object.
TEST(AppDatabaseInMemoryTest, WithoutAPathTheDatabaseLivesInMemory) {
  auto db = openDatabase(std::nullopt);
  EXPECT_TRUE(waitOrThrow(db->isInMemory()));
  const std::optional<QsoTableData> row =
      waitOrThrow(db->insertQso(qso(u"run-a"_s, 3, u"DL1XYZ"_s)));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(waitOrThrow(db->qsosOfRun(u"run-a"_s)), QList<QsoTableData>{*row});
  EXPECT_EQ(waitOrThrow(db->userVersion()), AppDatabase::kSchemaVersion);
  waitOrThrow(db->replacePrefixRows({prefix(u"DL"_s, 230, u"EU"_s, 14, 28)}));
  EXPECT_EQ(waitOrThrow(db->allPrefixRows()).size(), 1);
}

TEST(AppDatabaseRowTest, QsoJsonUsesTheFieldNamesAndRoundTrips) {
  const QsoTableData row{42,         3600,        u"run-7"_s, u"K1ABC"_s,
                         u"DL1XY"_s, u"DL1XYZ"_s, u"59 14"_s, u"59 15"_s};
  const QJsonObject json = row.toJson();
  // QJsonObject keeps its keys sorted, so this list is alphabetical and does not follow the order
  // of the fields.
  EXPECT_EQ(json.keys(),
            (QStringList{u"callsign"_s, u"callsignCorrect"_s, u"exchange"_s, u"exchangeCorrect"_s,
                         u"id"_s, u"runId"_s, u"stationCallsign"_s, u"utcInSeconds"_s}));
  EXPECT_EQ(json.value(u"callsign"_s).toString(), u"DL1XY"_s);
  EXPECT_EQ(json.value(u"callsignCorrect"_s).toString(), u"DL1XYZ"_s);
  EXPECT_EQ(json.value(u"utcInSeconds"_s).toInteger(), 3600);
  EXPECT_EQ(QsoTableData::fromJson(json), row);
  // Changes the last field only, to show that the comparison reaches that far.
  QsoTableData changed = row;
  changed.exchangeCorrect = u"59 16"_s;
  EXPECT_NE(changed, row);
}

// ---------------------------------------------------------------------------------------------
// Live query

class AppDatabaseLiveQueryTest : public AppDatabaseQueriesTest {
 protected:
  // Every delivery of `watch`, in order.
  std::shared_ptr<QList<QList<QsoTableData>>> record(QsoRunWatch& watch) {
    // Shared between the test and the connected lambda, so the list stays valid whichever of them
    // goes first. The caller has to connect before the event loop turns, or the first delivery
    // could be missed.
    auto deliveries = std::make_shared<QList<QList<QsoTableData>>>();
    QObject::connect(&watch, &QsoRunWatch::rowsChanged, &watch,
                     [deliveries](const QList<QsoTableData>& rows) { deliveries->append(rows); });
    return deliveries;
  }
  // Lets every query queued so far finish and deliver.
  void settle() {
    // This query waits behind those already queued, so its answer means they have finished. The
    // rounds of the event loop then bring their results, and any query these set off, to the
    // watch.
    waitOrThrow(db_->userVersion());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(AppDatabaseLiveQueryTest, DeliversTheRowsAtStartAndAfterEveryWrite) {
  const QsoTableData first = *waitOrThrow(db_->insertQso(qso(u"run-a"_s, 1, u"DL1XYZ"_s)));
  std::unique_ptr<QsoRunWatch> watch = db_->watchQsosOfRun(u"run-a"_s);
  auto deliveries = record(*watch);
  ASSERT_TRUE(spinUntil([&] { return deliveries->size() == 1; }));
  EXPECT_EQ(deliveries->at(0), QList<QsoTableData>{first});

  const QsoTableData second = *waitOrThrow(db_->insertQso(qso(u"run-a"_s, 2, u"F5AB"_s)));
  // One write to the watched run brings one more delivery, holding all rows of the run and not
  // only the new one.
  ASSERT_TRUE(spinUntil([&] { return deliveries->size() == 2; }));
  EXPECT_EQ(deliveries->at(1), (QList<QsoTableData>{first, second}));

  // Writes made while a query runs are folded in; the last delivery shows the last write.
  waitOrThrow(db_->insertQso(qso(u"run-b"_s, 3, u"JA1AA"_s)));
  const QsoTableData third = *waitOrThrow(db_->insertQso(qso(u"run-a"_s, 4, u"VK2AB"_s)));
  // The insert for run-b changes the same table and may cause a delivery with unchanged rows. The
  // number of deliveries is therefore not fixed, and the test waits for the content of the last
  // one.
  ASSERT_TRUE(spinUntil([&] { return deliveries->last().size() == 3; }));
  settle();
  EXPECT_EQ(deliveries->last(), (QList<QsoTableData>{first, second, third}));
  // Writes to other tables do not re-run it.
  const qsizetype delivered = deliveries->size();
  waitOrThrow(db_->insertEvents({event(u"run-a"_s, 1)}));
  settle();
  EXPECT_EQ(deliveries->size(), delivered);
}

// Covers three moments: cancelled after a delivery, cancelled before the first one, and destroyed
// with a query possibly under way.
TEST_F(AppDatabaseLiveQueryTest, NothingIsDeliveredAfterCancelOrDestruction) {
  std::unique_ptr<QsoRunWatch> watch = db_->watchQsosOfRun(u"run-a"_s);
  auto deliveries = record(*watch);
  ASSERT_TRUE(spinUntil([&] { return deliveries->size() == 1; }));
  watch->cancel();
  EXPECT_TRUE(watch->isCancelled());
  waitOrThrow(db_->insertQso(qso(u"run-a"_s, 1, u"DL1XYZ"_s)));
  settle();
  // Still the one delivery from before the cancel, although the insert changed the watched run.
  EXPECT_EQ(deliveries->size(), 1);

  // Cancelled before its first query ran: that query never reports. (Whether the worker has
  // already finished a query cannot be controlled from here, so only the pending case is pinned.)
  std::unique_ptr<QsoRunWatch> busy = db_->watchQsosOfRun(u"run-a"_s);
  auto busyDeliveries = record(*busy);
  // The event loop has not turned since the watch was created, so no result can have been
  // delivered yet.
  busy->cancel();
  settle();
  EXPECT_THAT(*busyDeliveries, IsEmpty());

  // Destroyed while its query may be running on the worker: the query ends quietly.
  std::unique_ptr<QsoRunWatch> dropped = db_->watchQsosOfRun(u"run-a"_s);
  // Runs only the calls already posted to this watch. A full turn of the loop could deliver other
  // events too, before the watch is destroyed.
  QCoreApplication::sendPostedEvents(dropped.get(), QEvent::MetaCall);
  dropped.reset();
  // Leaves time for a late result to arrive. There is nothing to compare: the test passes if
  // handling that result does not touch the destroyed watch and crash.
  settle();
}

}  // namespace
}  // namespace voxpile
