/*
 * Runs every database query as a job on a single-thread pool and hands the result back to a
 * coroutine. The first job starts the opening, which asks for the file's place, opens it, brings
 * the schema up to date and sets connection_. Jobs that come before the opening is queued wait in
 * waitingJobs_ and follow it in order. A write that changed something emits tableChanged with the
 * table's name after its job has ended. The row readers take columns by position, so each column
 * list, its reader and the binds of its insert have to keep one order.
 */
#include "db/app_database.h"

#include <QDateTime>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

#include "common/worker_pool.h"
#include "logging/app_logger.h"

namespace voxpile {
namespace {

using sqlite::Connection;
using sqlite::Statement;
using sqlite::Transaction;

constexpr QStringView kCategory = u"db";

// These names go out with tableChanged. The SQL texts spell the table names again, so a rename has
// to touch both.
const QString kQsoTable = QStringLiteral("qso_table");
const QString kEventLogTable = QStringLiteral("event_log_table");
const QString kPrefixTable = QStringLiteral("prefix_table");
const QString kRunTable = QStringLiteral("run_table");
const QString kSessionSummaryTable = QStringLiteral("session_summary_table");

// The version-7 tables. IF NOT EXISTS keeps creation safe on a file that has some tables already.
const QString kCreateQsoTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS qso_table ("
    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "utc_in_seconds INTEGER NOT NULL, "
    "run_id TEXT NOT NULL, "
    "station_callsign TEXT NOT NULL, "
    "callsign TEXT NOT NULL, "
    "callsign_correct TEXT NOT NULL, "
    "exchange TEXT NOT NULL, "
    "exchange_correct TEXT NOT NULL)");
// Used for a new file and for the upgrade from version 1, so a change here alters what both
// produce.
const QString kCreateEventLogTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS event_log_table ("
    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "run_id TEXT NOT NULL, "
    "elapsed_ms INTEGER NOT NULL, "
    "event_type TEXT NOT NULL, "
    "payload TEXT NOT NULL, "
    "created_at_utc INTEGER NOT NULL)");
// The zone columns may be NULL and stand last, where ALTER TABLE ADD COLUMN puts them too, so
// upgraded and new files end up with the same layout.
const QString kCreatePrefixTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS prefix_table ("
    "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "call TEXT NOT NULL, "
    "dxcc_id INTEGER NOT NULL, "
    "continent TEXT NOT NULL, "
    "cqz INTEGER, "
    "ituz INTEGER)");
// One row per session, written when it starts; the end columns stay NULL until it has ended
// properly, so a session cut short (a kill, a power cut) is told from one that ended.
const QString kCreateRunTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS run_table ("
    "run_id TEXT NOT NULL PRIMARY KEY, "
    "contest_id TEXT NOT NULL, "
    "contest_name TEXT NOT NULL, "
    "mode_id TEXT NOT NULL, "
    "difficulty_id TEXT NOT NULL, "
    "question_seed INTEGER NOT NULL, "
    "audio_seed INTEGER NOT NULL, "
    "app_version TEXT NOT NULL, "
    "started_at_utc INTEGER NOT NULL, "
    "ended_at_utc INTEGER, "
    "end_reason TEXT)");
// One row per ended session, written when its review is kept (version 7; older sessions are
// filled in from what was stored).
const QString kCreateSessionSummaryTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS session_summary_table ("
    "run_id TEXT NOT NULL PRIMARY KEY, "
    "contest_id TEXT NOT NULL, "
    "mode_id TEXT NOT NULL, "
    "difficulty_id TEXT NOT NULL, "
    "started_at_utc INTEGER NOT NULL, "
    "duration_ms INTEGER NOT NULL, "
    "qso_count INTEGER NOT NULL, "
    "score INTEGER NOT NULL, "
    "qsos_per_hour REAL NOT NULL, "
    "score_per_hour REAL NOT NULL, "
    "callsign_accuracy REAL, "
    "exchange_accuracy REAL)");
// Indexes are not part of the versioned schema: they are (re)made on every open.
const QString kCreateIndexes = QStringLiteral(
    "CREATE INDEX IF NOT EXISTS qso_table_run_id_idx ON qso_table (run_id);"
    "CREATE INDEX IF NOT EXISTS event_log_table_run_id_idx ON event_log_table (run_id);");

// readQso reads these by index, id as 0 to exchange_correct as 7. loggedCopies writes out the same
// eight with a table alias and has to follow any change.
const QString kQsoColumns = QStringLiteral(
    "id, utc_in_seconds, run_id, station_callsign, callsign, callsign_correct, exchange, "
    "exchange_correct");
// The order readEvent expects, shared by both forms of eventsOfRun.
const QString kEventColumns =
    QStringLiteral("id, run_id, elapsed_ms, event_type, payload, created_at_utc");
// Serves both directions: readSummary reads by this order and putSessionSummaries binds ?1 to ?12
// by it. A column added in the middle shifts both.
const QString kSummaryColumns = QStringLiteral(
    "run_id, contest_id, mode_id, difficulty_id, started_at_utc, duration_ms, qso_count, score, "
    "qsos_per_hour, score_per_hour, callsign_accuracy, exchange_accuracy");
const QString kPrefixColumns = QStringLiteral("id, call, dxcc_id, continent, cqz, ituz");
// Used by the run queries and by insertRun. Column indexes start at 0 and parameters at 1, so
// ended_at_utc is column 9 in readRun but parameter ?10 in insertRun.
const QString kRunColumns = QStringLiteral(
    "run_id, contest_id, contest_name, mode_id, difficulty_id, question_seed, audio_seed, "
    "app_version, started_at_utc, ended_at_utc, end_reason");

void setUserVersion(Connection& connection, int version) {
  // PRAGMA takes no parameters; the value is our own integer constant.
  connection.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Brings the schema to kSchemaVersion and returns the version found.
int createOrUpgrade(Connection& connection) {
  // SQLite reports 0 for a file whose user_version was never set, which is how a new database is
  // recognised.
  const int from = static_cast<int>(connection.scalar(QStringLiteral("PRAGMA user_version")));
  // Nothing is written when the version matches, so an ordinary start needs no schema transaction.
  if (from == AppDatabase::kSchemaVersion) return from;
  // A newer schema is refused before any write, because this code can't know what its tables mean.
  // The exception ends the opening, and connection_ stays unset.
  if (from > AppDatabase::kSchemaVersion) {
    throw DatabaseError(QStringLiteral("database schema version %1 is newer than this program's %2")
                            .arg(from)
                            .arg(AppDatabase::kSchemaVersion));
  }
  // The table changes and the new version number are committed together. Otherwise a stop in
  // between could leave changed tables under the old number, and the next start would repeat an
  // ALTER TABLE that fails on an existing column.
  Transaction transaction(connection);
  if (from == 0) {
    connection.exec(kCreateQsoTable);
    connection.exec(kCreateEventLogTable);
    connection.exec(kCreatePrefixTable);
    connection.exec(kCreateRunTable);
    connection.exec(kCreateSessionSummaryTable);
  } else {
    // The steps are separate ifs, not a chain, so an old file passes through each one it lacks.
    // From version 5 only the run and summary tables are made; from version 2 the zone columns are
    // added, the prefix rows are cleared and then those two tables are made.
    if (from < 2) connection.exec(kCreateEventLogTable);
    if (from < 3) {
      connection.exec(QStringLiteral("ALTER TABLE prefix_table ADD COLUMN cqz INTEGER"));
      connection.exec(QStringLiteral("ALTER TABLE prefix_table ADD COLUMN ituz INTEGER"));
      // Rows stored before the zone columns existed hold NULL in both, so they are dropped rather
      // than kept without zones.
      connection.exec(QStringLiteral("DELETE FROM prefix_table"));
    }
    // Versions 4 and 5 changed the prefix data; the DXCC manager reloads it into an empty table.
    if (from < 4) connection.exec(QStringLiteral("DELETE FROM prefix_table"));
    if (from < 5) connection.exec(QStringLiteral("DELETE FROM prefix_table"));
    // Sessions from before version 6 have no row: they are taken as ended.
    if (from < 6) connection.exec(kCreateRunTable);
    // Ended sessions get their summaries from the stored runs and reviews after opening.
    if (from < 7) connection.exec(kCreateSessionSummaryTable);
  }
  // Has to stay inside the transaction and after the steps, since this number decides which steps
  // the next start skips.
  setUserVersion(connection, AppDatabase::kSchemaVersion);
  transaction.commit();
  return from;
}

// Expects the statement to stand on a row selected with kQsoColumns. It doesn't step the
// statement; the caller does.
QsoTableData readQso(const Statement& statement) {
  QsoTableData row;
  row.id = statement.columnInt64(0);
  row.utcInSeconds = statement.columnInt64(1);
  row.runId = statement.columnText(2);
  row.stationCallsign = statement.columnText(3);
  row.callsign = statement.columnText(4);
  row.callsignCorrect = statement.columnText(5);
  row.exchange = statement.columnText(6);
  row.exchangeCorrect = statement.columnText(7);
  return row;
}

EventLogTableData readEvent(const Statement& statement) {
  EventLogTableData row;
  row.id = statement.columnInt64(0);
  row.runId = statement.columnText(1);
  row.elapsedMs = statement.columnInt64(2);
  row.eventType = statement.columnText(3);
  row.payload = statement.columnText(4);
  row.createdAtUtc = statement.columnInt64(5);
  return row;
}

RunTableData readRun(const Statement& statement) {
  RunTableData row;
  row.runId = statement.columnText(0);
  row.contestId = statement.columnText(1);
  row.contestName = statement.columnText(2);
  row.modeId = statement.columnText(3);
  row.difficultyId = statement.columnText(4);
  row.questionSeed = statement.columnInt64(5);
  row.audioSeed = statement.columnInt64(6);
  row.appVersion = statement.columnText(7);
  row.startedAtUtc = statement.columnInt64(8);
  // NULL leaves the optional unset, which marks a session that has not ended. Reading the column
  // unchecked would turn it into an end time.
  if (!statement.columnIsNull(9)) row.endedAtUtc = statement.columnInt64(9);
  if (!statement.columnIsNull(10)) row.endReason = statement.columnText(10);
  return row;
}

SessionSummaryTableData readSummary(const Statement& statement) {
  SessionSummaryTableData row;
  row.runId = statement.columnText(0);
  row.contestId = statement.columnText(1);
  row.modeId = statement.columnText(2);
  row.difficultyId = statement.columnText(3);
  row.startedAtUtc = statement.columnInt64(4);
  row.durationMs = statement.columnInt64(5);
  row.qsoCount = statement.columnInt64(6);
  row.score = statement.columnInt64(7);
  row.qsosPerHour = statement.columnDouble(8);
  row.scorePerHour = statement.columnDouble(9);
  // The accuracies are the two nullable columns of the summary, so a missing value stays apart
  // from an accuracy of 0.
  row.callsignAccuracy = statement.columnOptionalDouble(10);
  row.exchangeAccuracy = statement.columnOptionalDouble(11);
  return row;
}

PrefixTableData readPrefix(const Statement& statement) {
  PrefixTableData row;
  row.id = statement.columnInt64(0);
  row.call = statement.columnText(1);
  row.dxccId = statement.columnInt(2);
  row.continent = statement.columnText(3);
  // A prefix without a zone keeps an empty optional here instead of zone 0.
  row.cqz = statement.columnOptionalInt(4);
  row.ituz = statement.columnOptionalInt(5);
  return row;
}

// Every row `sql` gives, each read by `read`.
template <typename Read>
auto selectRows(Connection& connection, const QString& sql, Read read) {
  // For queries without parameters, as nothing is bound. The element type of the list is whatever
  // `read` returns, so a reader giving QString yields a QList<QString>.
  Statement statement = connection.prepare(sql);
  QList<std::invoke_result_t<Read, const Statement&>> rows;
  while (statement.step()) rows.append(read(statement));
  return rows;
}

// `sql` must select kQsoColumns and use ?1 for the run id, its one parameter.
QList<QsoTableData> selectQsos(Connection& connection, const QString& sql, const QString& runId) {
  Statement statement = connection.prepare(sql);
  statement.bind(1, runId);
  QList<QsoTableData> rows;
  while (statement.step()) rows.append(readQso(statement));
  return rows;
}

}  // namespace

AppDatabase::AppDatabase(Locate locate, QObject* parent)
    : QObject(parent), locate_(std::move(locate)), worker_(std::make_unique<QThreadPool>()) {
  // One thread makes the jobs run one after another in the order they were queued. connection_ has
  // no lock and relies on this.
  worker_->setMaxThreadCount(1);
  // The connection is bound to one thread for its whole life.
  worker_->setExpiryTimeout(-1);
}

AppDatabase::~AppDatabase() {
  // Work still waiting for an opening that never came ends as "not open"; then the connection is
  // closed on its own thread, after any work still queued there.
  releaseWaitingJobs();
  // The lambda reaches connection_ through `this`, so the destructor has to block until it has
  // run; the members are destroyed right after.
  QtConcurrent::run(worker_.get(), [this] { connection_.reset(); }).waitForFinished();
  worker_->waitForDone();
}

// Runs `work` on the worker thread and gives its value, or its exception, to the awaiting
// coroutine. The opening is requested first, then the job is submitted, and both are awaited
// before anything is returned, so a caller never has to open the database itself.
template <typename T>
QCoro::Task<T> AppDatabase::onWorker(std::function<T(sqlite::Connection&)> work) {
  // GCC 12 mishandles temporaries with destructors inside a co_await expression: here and in every
  // coroutine of src/db, jobs, futures and tasks are named before they are awaited.
  QCoro::Task<void> opening = ensureOpen();
  // Shared because the job is stored in a std::function, which must be copyable, while a QPromise
  // can only be moved.
  auto outcome = std::make_shared<QPromise<detail::WorkerOutcome<T>>>();
  QFuture<detail::WorkerOutcome<T>> done = outcome->future();
  // Started before the job is submitted, as the worker may run it and report the result at once.
  outcome->start();
  submit([this, outcome, work = std::move(work)] {
    detail::WorkerOutcome<T> result;
    try {
      // Reached when the opening failed or never happened. The job still runs and reports, so its
      // caller is not left waiting.
      if (!connection_) throw DatabaseError(QStringLiteral("the database is not open"));
      if constexpr (std::is_void_v<T>) {
        work(*connection_);
      } else {
        result.value.emplace(work(*connection_));
      }
    } catch (...) {
      // No exception may leave the job into the thread pool, so it travels inside the outcome and
      // is thrown again on the awaiting side.
      result.error = std::current_exception();
    }
    outcome->addResult(std::move(result));
    outcome->finish();
  });
  // The lambda captures nothing and takes the future by value, so everything the coroutine needs
  // lives in its own frame once the temporary lambda object is gone.
  QCoro::Task<T> running = [](QFuture<detail::WorkerOutcome<T>> job) -> QCoro::Task<T> {
    detail::WorkerOutcome<T> result = co_await job;
    if (result.error) std::rethrow_exception(result.error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*result.value);
  }(std::move(done));
  std::exception_ptr failure;
  // A void job has no value to hold, so std::monostate fills the optional's type.
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> result;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(running);
      result.emplace();
    } else {
      T value = co_await std::move(running);
      result.emplace(std::move(value));
    }
  } catch (...) {
    // Kept rather than thrown, so that the opening can be awaited first. If the locating fails,
    // the job ends with "the database is not open", but awaiting `opening` then throws the
    // locating error and the caller sees that one.
    failure = std::current_exception();
  }
  // The opening's own failure says more than "not open".
  co_await std::move(opening);
  // Reached only when the opening succeeded, so this is the failure of `work` itself.
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) {
    T value = std::move(*result);
    co_return value;
  }
}

// Before the opening job is in the pool, a job put there directly would run ahead of it and find
// no connection, so it is held back. The flag and the list are used without a lock here, so calls
// must not overlap on different threads.
void AppDatabase::submit(std::function<void()> job) {
  if (openingQueued_) {
    worker_->start(std::move(job));
  } else {
    waitingJobs_.append(std::move(job));
  }
}

// Called once the opening job is queued, when locating has failed, and on destruction. In the last
// two cases the released jobs may find no connection and then end with an error.
void AppDatabase::releaseWaitingJobs() {
  // From here on submit passes jobs straight to the pool. Nothing in this code clears the flag
  // again.
  openingQueued_ = true;
  // In the order they came, behind the opening: the thread takes its jobs in order.
  for (std::function<void()>& job : waitingJobs_) worker_->start(std::move(job));
  waitingJobs_.clear();
}

// onWorker and isInMemory both go through opening_ and do not call open() directly.
QCoro::Task<void> AppDatabase::ensureOpen() {
  return opening_.run([this] { return open(); });
}

// Finds the path, queues the opening job, releases the held jobs behind it, then waits for the
// result and logs it. The held jobs don't wait for this coroutine to resume; the single worker
// thread already keeps them after the opening.
QCoro::Task<void> AppDatabase::open() {
  QCoro::Task<DatabaseBootstrap> located = locate_();
  std::optional<DatabaseBootstrap> bootstrap;
  std::exception_ptr locating;
  try {
    DatabaseBootstrap found = co_await std::move(located);
    bootstrap = std::move(found);
  } catch (...) {
    locating = std::current_exception();
  }
  if (locating) {
    // Work waiting for the opening goes on, finds no connection and reports this failure.
    releaseWaitingJobs();
    std::rethrow_exception(locating);
  }
  // No path means an in-memory database. The lambda copies the path because it runs on the worker
  // thread.
  const std::optional<QString> path = bootstrap->databasePath;
  // Opens the file (or memory), brings the schema up to date and returns the version found.
  QCoro::Task<int> opening = runOnWorkerPool(*worker_, [this, path] {
    auto connection =
        std::make_unique<Connection>(path ? Connection::open(*path) : Connection::openInMemory());
    // Waits up to 5000 ms, five seconds, for a lock held by another connection before a statement
    // fails as busy.
    connection->exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    // An in-memory database cannot use WAL, so the journal settings apply to files alone.
    if (path) {
      connection->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
      // With WAL, NORMAL never corrupts the file; a power cut may only lose the last writes.
      connection->exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    const int from = createOrUpgrade(*connection);
    // Has to follow createOrUpgrade, since the indexes need their tables. It stands outside that
    // function's early return, so a file already at the current version gets them too.
    connection->exec(kCreateIndexes);
    // Published last: if any earlier step throws, connection_ stays null and queued jobs report
    // that the database is not open instead of using a half-prepared one.
    connection_ = std::move(connection);
    return from;
  });
  // Must come after the opening job has been handed to the pool. Released earlier, the held jobs
  // would run first and fail.
  releaseWaitingJobs();
  int previousVersion = 0;
  try {
    previousVersion = co_await std::move(opening);
  } catch (const std::exception& error) {
    log().error(u"database could not be opened", kCategory,
                {{QStringLiteral("path"), path.value_or(QStringLiteral(":memory:"))}},
                QString::fromUtf8(error.what()));
    throw;
  }
  // Set only after a successful opening, which is why isInMemory awaits the opening before reading
  // it.
  inMemory_ = !path;
  log().info(u"database opened", kCategory,
             {{QStringLiteral("path"), path.value_or(QStringLiteral(":memory:"))},
              {QStringLiteral("version_found"), previousVersion},
              {QStringLiteral("version"), kSchemaVersion}});
}

// Called after the write has been awaited, so a write that throws announces nothing and a listener
// that queries again finds the new state.
void AppDatabase::announce(const QString& table) { emit tableChanged(table); }

// The id of `row` is ignored. SQLite assigns one, and RETURNING gives the stored row back with it,
// so the caller learns the id without a second query.
QCoro::Task<std::optional<QsoTableData>> AppDatabase::insertQso(QsoTableData row) {
  QCoro::Task<std::optional<QsoTableData>> task = onWorker<std::optional<QsoTableData>>(
      [row = std::move(row)](Connection& connection) -> std::optional<QsoTableData> {
        Statement statement = connection.prepare(
            QStringLiteral("INSERT INTO qso_table (utc_in_seconds, run_id, station_callsign, "
                           "callsign, callsign_correct, exchange, exchange_correct) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING ") +
            kQsoColumns);
        statement.bind(1, row.utcInSeconds)
            .bind(2, row.runId)
            .bind(3, row.stationCallsign)
            .bind(4, row.callsign)
            .bind(5, row.callsignCorrect)
            .bind(6, row.exchange)
            .bind(7, row.exchangeCorrect);
        std::optional<QsoTableData> stored;
        // The row is copied out before run() is called, because column values belong to the row
        // the statement stands on.
        if (statement.step()) stored = readQso(statement);
        statement.run();
        return stored;
      });
  std::optional<QsoTableData> inserted = co_await std::move(task);
  if (inserted) announce(kQsoTable);
  co_return inserted;
}

// Ids grow with each insert, so ordering by id gives the order in which the contacts were stored.
QCoro::Task<QList<QsoTableData>> AppDatabase::qsosOfRun(QString runId) {
  return onWorker<QList<QsoTableData>>([runId](Connection& connection) {
    return selectQsos(connection,
                      QStringLiteral("SELECT ") + kQsoColumns +
                          QStringLiteral(" FROM qso_table WHERE run_id = ?1 ORDER BY id"),
                      runId);
  });
}

QCoro::Task<int> AppDatabase::qsoCountOfRun(QString runId) {
  return onWorker<int>([runId](Connection& connection) {
    Statement statement =
        connection.prepare(QStringLiteral("SELECT COUNT(*) FROM qso_table WHERE run_id = ?1"));
    statement.bind(1, runId);
    // COUNT(*) gives a row even when nothing matches, so an unknown run id counts as 0.
    return statement.step() ? statement.columnInt(0) : 0;
  });
}

// Times have whole-second precision, so the id settles ties: contacts 4 and 5 logged in the same
// second come out as 4, then 5.
QCoro::Task<QList<QsoTableData>> AppDatabase::qsosOfRunByTime(QString runId) {
  return onWorker<QList<QsoTableData>>([runId](Connection& connection) {
    return selectQsos(
        connection,
        QStringLiteral("SELECT ") + kQsoColumns +
            QStringLiteral(" FROM qso_table WHERE run_id = ?1 ORDER BY utc_in_seconds, id"),
        runId);
  });
}

QCoro::Task<QList<LoggedCopyRow>> AppDatabase::loggedCopies() {
  return onWorker<QList<LoggedCopyRow>>([](Connection& connection) {
    // The left join keeps contacts whose session has no run row, such as those from before version
    // 6. They get empty contest and difficulty ids and no start time.
    Statement statement = connection.prepare(
        QStringLiteral("SELECT q.id, q.utc_in_seconds, q.run_id, q.station_callsign, q.callsign, "
                       "q.callsign_correct, q.exchange, q.exchange_correct, "
                       "COALESCE(r.contest_id, ''), COALESCE(r.difficulty_id, ''), "
                       "r.started_at_utc "
                       "FROM qso_table q LEFT JOIN run_table r ON r.run_id = q.run_id "
                       "ORDER BY q.id"));
    QList<LoggedCopyRow> rows;
    // The contact count is the exact number of result rows: run_id is the primary key of
    // run_table, so the join never multiplies a contact.
    rows.reserve(static_cast<qsizetype>(connection.scalar(QStringLiteral("SELECT COUNT(*) FROM qso_table"))));
    // A session's rows follow one another: its run id, station, contest and difficulty are the
    // previous row's texts, shared rather than decoded again.
    struct Repeated {
      QByteArray utf8;
      QString text;
    };
    // One slot for each repeating column, in the order run id, station, contest, difficulty. A
    // shared slot would compare different columns and hardly ever match.
    Repeated repeated[4];
    const auto textOf = [&statement](int column, Repeated& last) {
      const QByteArrayView utf8 = statement.columnUtf8(column);
      // Compares raw bytes and decodes only on a change: run ids A, A, B are decoded at the first
      // and third row. Interleaved sessions still read correctly, with more decoding. The null
      // test covers the first row, where an empty column would equal the empty cache although no
      // text has been set.
      if (utf8 != QByteArrayView(last.utf8) || last.text.isNull()) {
        last.utf8 = utf8.toByteArray();
        last.text = QString::fromUtf8(utf8);
      }
      return last.text;
    };
    while (statement.step()) {
      LoggedCopyRow row;
      row.qso.id = statement.columnInt64(0);
      row.qso.utcInSeconds = statement.columnInt64(1);
      row.qso.runId = textOf(2, repeated[0]);
      row.qso.stationCallsign = textOf(3, repeated[1]);
      row.qso.callsign = statement.columnText(4);
      row.qso.callsignCorrect = statement.columnText(5);
      row.qso.exchange = statement.columnText(6);
      row.qso.exchangeCorrect = statement.columnText(7);
      row.contestId = textOf(8, repeated[2]);
      row.difficultyId = textOf(9, repeated[3]);
      if (!statement.columnIsNull(10)) row.runStartedAtUtc = statement.columnInt64(10);
      rows.append(std::move(row));
    }
    return rows;
  });
}

std::unique_ptr<QsoRunWatch> AppDatabase::watchQsosOfRun(const QString& runId) {
  return std::make_unique<QsoRunWatch>(*this, runId);
}

QCoro::Task<void> AppDatabase::insertEvents(QList<EventLogTableData> rows) {
  // An empty batch neither opens the database nor announces a change.
  if (rows.isEmpty()) co_return;
  // Milliseconds, taken once before the job is queued, so the whole batch shares one stamp and
  // time spent waiting for the worker doesn't shift it.
  const qint64 createdAtUtc = QDateTime::currentMSecsSinceEpoch();
  QCoro::Task<void> task =
      onWorker<void>([rows = std::move(rows), createdAtUtc](Connection& connection) {
        // One transaction makes the batch all or nothing, and spares SQLite a commit for each
        // event.
        Transaction transaction(connection);
        Statement statement = connection.prepare(
            QStringLiteral("INSERT INTO event_log_table (run_id, elapsed_ms, event_type, payload, "
                           "created_at_utc) VALUES (?1, ?2, ?3, ?4, ?5)"));
        for (const EventLogTableData& row : rows) {
          // SQLite refuses new bindings on a statement that has run and not been reset, so the
          // reset has to come before the binds of each row.
          statement.reset();
          statement.bind(1, row.runId)
              .bind(2, row.elapsedMs)
              .bind(3, row.eventType)
              .bind(4, row.payload)
              .bind(5, createdAtUtc);
          statement.run();
        }
        transaction.commit();
      });
  co_await std::move(task);
  announce(kEventLogTable);
}

QCoro::Task<QList<EventLogTableData>> AppDatabase::eventsOfRun(QString runId) {
  return onWorker<QList<EventLogTableData>>([runId](Connection& connection) {
    Statement statement =
        connection.prepare(QStringLiteral("SELECT ") + kEventColumns +
                           QStringLiteral(" FROM event_log_table WHERE run_id = ?1 ORDER BY id"));
    statement.bind(1, runId);
    QList<EventLogTableData> rows;
    while (statement.step()) rows.append(readEvent(statement));
    return rows;
  });
}

// Both ends of the time range count: BETWEEN takes an event at exactly fromMs or toMs. A fromMs
// above toMs matches nothing.
QCoro::Task<QList<EventLogTableData>> AppDatabase::eventsOfRun(QString runId,
                                                               QStringList eventTypes,
                                                               qint64 fromMs, qint64 toMs) {
  return onWorker<QList<EventLogTableData>>([runId, eventTypes, fromMs, toMs](
                                                Connection& connection) {
    QList<EventLogTableData> rows;
    // No types means no events, so the query is skipped.
    if (eventTypes.isEmpty()) return rows;
    // One bound parameter per type: the types never become part of the statement's text.
    QStringList placeholders;
    for (qsizetype i = 0; i < eventTypes.size(); ++i) {
      // ?1 to ?3 hold the run id and the range, so the types start at ?4; two types become "?4,
      // ?5". The bind loop below uses the same offset.
      placeholders.append(QStringLiteral("?%1").arg(i + 4));
    }
    Statement statement = connection.prepare(
        QStringLiteral("SELECT ") + kEventColumns +
        QStringLiteral(" FROM event_log_table WHERE run_id = ?1 AND elapsed_ms BETWEEN ?2 AND ?3"
                       " AND event_type IN (") +
        placeholders.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY id"));
    statement.bind(1, runId).bind(2, fromMs).bind(3, toMs);
    for (qsizetype i = 0; i < eventTypes.size(); ++i) {
      statement.bind(static_cast<int>(i + 4), eventTypes[i]);
    }
    while (statement.step()) rows.append(readEvent(statement));
    return rows;
  });
}

// Deletes events of the given types except in the kept runs, and returns how many went. Events of
// other types stay, whichever run they belong to.
QCoro::Task<int> AppDatabase::deleteEventsOfOtherRuns(QStringList eventTypes,
                                                      QStringList keptRunIds) {
  if (eventTypes.isEmpty()) co_return 0;
  QCoro::Task<int> task = onWorker<int>([eventTypes, keptRunIds](Connection& connection) {
    // Bound parameters only: neither the types nor the run ids become part of the statement.
    const auto placeholders = [](qsizetype from, qsizetype count) {
      QStringList list;
      for (qsizetype i = 0; i < count; ++i) list.append(QStringLiteral("?%1").arg(from + i));
      return list.join(QStringLiteral(", "));
    };
    QString sql = QStringLiteral("DELETE FROM event_log_table WHERE event_type IN (") +
                  placeholders(1, eventTypes.size()) + QStringLiteral(")");
    // With no runs to keep, the condition is left out, so events of these types are deleted from
    // every run.
    if (!keptRunIds.isEmpty()) {
      sql += QStringLiteral(" AND run_id NOT IN (") +
             placeholders(eventTypes.size() + 1, keptRunIds.size()) + QStringLiteral(")");
    }
    Statement statement = connection.prepare(sql);
    // One counter runs through both lists, matching the placeholders: two types and three runs use
    // ?1 and ?2 for the types and ?3 to ?5 for the runs.
    int index = 1;
    for (const QString& type : eventTypes) statement.bind(index++, type);
    for (const QString& runId : keptRunIds) statement.bind(index++, runId);
    statement.run();
    return connection.changes();
  });
  const int deleted = co_await std::move(task);
  // Deleting nothing leaves listeners undisturbed.
  if (deleted > 0) announce(kEventLogTable);
  co_return deleted;
}

// A plain INSERT: run_id is the primary key, so a second row for the same run breaks the
// constraint instead of overwriting the first.
QCoro::Task<void> AppDatabase::insertRun(RunTableData row) {
  QCoro::Task<void> task = onWorker<void>([row = std::move(row)](Connection& connection) {
    Statement statement = connection.prepare(QStringLiteral("INSERT INTO run_table (") +
                                             kRunColumns +
                                             QStringLiteral(") VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                                                            "?7, ?8, ?9, ?10, ?11)"));
    statement.bind(1, row.runId)
        .bind(2, row.contestId)
        .bind(3, row.contestName)
        .bind(4, row.modeId)
        .bind(5, row.difficultyId)
        .bind(6, row.questionSeed)
        .bind(7, row.audioSeed)
        .bind(8, row.appVersion)
        .bind(9, row.startedAtUtc);
    // An unset end is stored as NULL, the mark that finishRun and unfinishedRuns look for.
    if (row.endedAtUtc) {
      statement.bind(10, *row.endedAtUtc);
    } else {
      statement.bindNull(10);
    }
    if (row.endReason) {
      statement.bind(11, *row.endReason);
    } else {
      statement.bindNull(11);
    }
    statement.run();
  });
  co_await std::move(task);
  announce(kRunTable);
}

// Sets the end just once. The condition on a NULL end means a second call changes nothing and
// keeps the first time and reason; the result is false then, as it is for an unknown run id.
QCoro::Task<bool> AppDatabase::finishRun(QString runId, qint64 endedAtUtc, QString endReason) {
  QCoro::Task<bool> task = onWorker<bool>([runId, endedAtUtc, endReason](Connection& connection) {
    Statement statement = connection.prepare(
        QStringLiteral("UPDATE run_table SET ended_at_utc = ?2, end_reason = ?3 "
                       "WHERE run_id = ?1 AND ended_at_utc IS NULL RETURNING run_id"));
    statement.bind(1, runId).bind(2, endedAtUtc).bind(3, endReason);
    // RETURNING yields a row only if the update matched, so a successful step means that the run
    // was ended by this call.
    const bool updated = statement.step();
    statement.run();
    return updated;
  });
  const bool updated = co_await std::move(task);
  if (updated) announce(kRunTable);
  co_return updated;
}

QCoro::Task<QList<RunTableData>> AppDatabase::unfinishedRuns() {
  return onWorker<QList<RunTableData>>([](Connection& connection) {
    return selectRows(
        connection,
        QStringLiteral("SELECT ") + kRunColumns +
            QStringLiteral(" FROM run_table WHERE ended_at_utc IS NULL ORDER BY started_at_utc"),
        readRun);
  });
}

QCoro::Task<std::optional<RunTableData>> AppDatabase::runById(QString runId) {
  return onWorker<std::optional<RunTableData>>(
      [runId](Connection& connection) -> std::optional<RunTableData> {
        Statement statement = connection.prepare(QStringLiteral("SELECT ") + kRunColumns +
                                                 QStringLiteral(" FROM run_table WHERE run_id = ?1"));
        statement.bind(1, runId);
        if (!statement.step()) return std::nullopt;
        return readRun(statement);
      });
}

// Finds the sessions whose summary is still to be made. NOT IN depends on run_id being NOT NULL in
// the summary table, as a single NULL there would make the condition match no run.
QCoro::Task<QList<RunTableData>> AppDatabase::endedRunsWithoutSummary() {
  return onWorker<QList<RunTableData>>([](Connection& connection) {
    return selectRows(
        connection,
        QStringLiteral("SELECT ") + kRunColumns +
            QStringLiteral(" FROM run_table WHERE ended_at_utc IS NOT NULL AND run_id NOT IN "
                           "(SELECT run_id FROM session_summary_table) ORDER BY started_at_utc"),
        readRun);
  });
}

QCoro::Task<void> AppDatabase::putSessionSummaries(QList<SessionSummaryTableData> rows) {
  if (rows.isEmpty()) co_return;
  QCoro::Task<void> task = onWorker<void>([rows = std::move(rows)](Connection& connection) {
    Transaction transaction(connection);
    // REPLACE lets a summary be made again for the same run. If the list holds one run id twice,
    // the later row wins.
    Statement statement = connection.prepare(
        QStringLiteral("INSERT OR REPLACE INTO session_summary_table (") + kSummaryColumns +
        QStringLiteral(") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
    for (const SessionSummaryTableData& row : rows) {
      statement.reset();
      statement.bind(1, row.runId)
          .bind(2, row.contestId)
          .bind(3, row.modeId)
          .bind(4, row.difficultyId)
          .bind(5, row.startedAtUtc)
          .bind(6, row.durationMs)
          .bind(7, row.qsoCount)
          .bind(8, row.score)
          .bind(9, row.qsosPerHour)
          .bind(10, row.scorePerHour)
          .bind(11, row.callsignAccuracy)
          .bind(12, row.exchangeAccuracy)
          .run();
    }
    transaction.commit();
  });
  co_await std::move(task);
  announce(kSessionSummaryTable);
}

// The run id breaks ties between sessions with the same start time, which keeps the order stable
// between calls.
QCoro::Task<QList<SessionSummaryTableData>> AppDatabase::sessionSummaries() {
  return onWorker<QList<SessionSummaryTableData>>([](Connection& connection) {
    return selectRows(connection,
                      QStringLiteral("SELECT ") + kSummaryColumns +
                          QStringLiteral(" FROM session_summary_table ORDER BY started_at_utc, "
                                         "run_id"),
                      readSummary);
  });
}

QCoro::Task<QList<QString>> AppDatabase::summarizedRunIds() {
  return onWorker<QList<QString>>([](Connection& connection) {
    return selectRows(connection, QStringLiteral("SELECT run_id FROM session_summary_table"),
                      [](const Statement& statement) { return statement.columnText(0); });
  });
}

namespace {

// Id order is the order in which replacePrefixRows was given the rows.
QList<PrefixTableData> selectPrefixRows(Connection& connection) {
  return selectRows(connection,
                    QStringLiteral("SELECT ") + kPrefixColumns +
                        QStringLiteral(" FROM prefix_table ORDER BY id"),
                    readPrefix);
}

}  // namespace

QCoro::Task<QList<PrefixTableData>> AppDatabase::allPrefixRows() {
  return onWorker<QList<PrefixTableData>>(&selectPrefixRows);
}

// `sink` is called on the worker thread, not on the caller's, so what it touches must allow that.
// It must not block on another query of this database, because that query needs the same single
// thread. An exception from it reaches the caller as a failed job.
QCoro::Task<void> AppDatabase::passPrefixRows(std::function<void(QList<PrefixTableData>)> sink) {
  return onWorker<void>(
      [sink = std::move(sink)](Connection& connection) { sink(selectPrefixRows(connection)); });
}

QCoro::Task<void> AppDatabase::replacePrefixRows(QList<PrefixTableData> rows) {
  // An empty list is not a way to clear the table: the stored rows stay.
  if (rows.isEmpty()) co_return;
  QCoro::Task<void> task = onWorker<void>([rows = std::move(rows)](Connection& connection) {
    // The delete and the inserts are committed together, so a failure partway cannot commit an
    // empty or partly filled table.
    Transaction transaction(connection);
    connection.exec(QStringLiteral("DELETE FROM prefix_table"));
    Statement statement = connection.prepare(
        QStringLiteral("INSERT INTO prefix_table (call, dxcc_id, continent, cqz, ituz) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)"));
    // The ids in the list are ignored. With AUTOINCREMENT the new rows go on counting above the
    // deleted ones, so prefix ids don't survive a reload.
    for (const PrefixTableData& row : rows) {
      statement.reset();
      statement.bind(1, row.call)
          .bind(2, row.dxccId)
          .bind(3, row.continent)
          .bind(4, row.cqz)
          .bind(5, row.ituz);
      statement.run();
    }
    transaction.commit();
  });
  co_await std::move(task);
  announce(kPrefixTable);
}

QCoro::Task<int> AppDatabase::userVersion() {
  return onWorker<int>([](Connection& connection) {
    return static_cast<int>(connection.scalar(QStringLiteral("PRAGMA user_version")));
  });
}

// Throws when the opening fails, since there is no answer in that case.
QCoro::Task<bool> AppDatabase::isInMemory() {
  QCoro::Task<void> opening = ensureOpen();
  co_await std::move(opening);
  co_return inMemory_;
}

// Blocks the calling thread until the pool has finished its jobs. Jobs still held in waitingJobs_
// are not in the pool and are not waited for.
void AppDatabase::waitForWorkerIdle() { worker_->waitForDone(); }

// Jobs held in waitingJobs_ do not count as busy, because the pool has not been given them yet.
bool AppDatabase::isWorkerBusy() const { return worker_->activeThreadCount() > 0; }

}  // namespace voxpile
