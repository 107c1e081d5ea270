/*
 * Wraps the SQLite C API so that a result code signalling failure becomes a DatabaseError, and
 * handles are released by destructors. A Connection owns the database handle; a Statement borrows
 * that handle to report errors and owns its compiled query. Callers bind parameters from 1, step,
 * read columns from 0, and reset before binding again. A Transaction brackets such work and undoes
 * it unless commit() succeeded.
 */
#include "db/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace voxpile {

DatabaseError::DatabaseError(const std::string& message, int code)
    : std::runtime_error(message), code_(code) {}

DatabaseError::DatabaseError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), code_(code) {}

namespace sqlite {
namespace {

// Message and code come from the connection's most recent call, so this must run before another
// SQLite call on it replaces them. Without a connection, only the generic text for rc is
// available.
[[noreturn]] void fail(sqlite3* db, int rc) {
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  throw DatabaseError(std::string(message ? message : sqlite3_errstr(rc)), code);
}

}  // namespace

Connection Connection::open(const QString& path, bool create, bool readOnly) {
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
  // The connection is used from one thread at a time; SQLite's own mutexes are not needed.
  flags |= SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message belongs to that
    // handle, so it is copied before the close frees it.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    throw DatabaseError(message, code);
  }
  // From here on result codes are extended: a UNIQUE violation arrives as 2067 rather than the
  // plain constraint code 19.
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

Connection Connection::openInMemory() { return open(QStringLiteral(":memory:")); }

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

// A moved-from connection holds null, which closes as a no-op. If statements are still alive,
// sqlite3_close_v2 defers the real close until the last one is finalized.
Connection::~Connection() { sqlite3_close_v2(db_); }

// Execution stops at the first failing statement; earlier ones keep their effect unless an
// enclosing transaction rolls them back.
void Connection::exec(const QString& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw DatabaseError(message, sqlite3_extended_errcode(db_));
  }
}

Statement Connection::prepare(const QString& sql) { return Statement(*this, sql); }

int Connection::changes() const { return sqlite3_changes(db_); }

qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

// A NULL in the first column also gives 0, so it cannot be told apart from a missing row.
qint64 Connection::scalar(const QString& sql) {
  Statement statement(*this, sql);
  return statement.step() ? statement.columnInt64(0) : 0;
}

// Compiles only the first statement in the text. If compilation fails, SQLite leaves stmt_ null,
// so throwing from the constructor leaks nothing.
Statement::Statement(Connection& connection, const QString& sql) : db_(connection.handle()) {
  const QByteArray utf8 = sql.toUtf8();
  const int rc =
      sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) fail(db_, rc);
}

Statement& Statement::bind(int index, qint64 value) {
  check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, int value) {
  check(sqlite3_bind_int(stmt_, index, value));
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local UTF-8 buffer
// dies on return.
Statement& Statement::bind(int index, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  // QByteArray::constData() of an empty array is "", so a null QString still binds as text.
  check(sqlite3_bind_text64(stmt_, index, utf8.constData(),
                            static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8));
  return *this;
}

Statement& Statement::bind(int index, std::optional<int> value) {
  return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bind(int index, double value) {
  check(sqlite3_bind_double(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, std::optional<double> value) {
  return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindNull(int index) {
  check(sqlite3_bind_null(stmt_, index));
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Reset so the statement is reusable and the error is reported with its real message.
  sqlite3_reset(stmt_);
  fail(db_, rc);
}

void Statement::run() {
  while (step()) {
  }
}

// The result is ignored because sqlite3_reset repeats the error of the last step, which step() has
// already thrown.
void Statement::reset() { sqlite3_reset(stmt_); }

qint64 Statement::columnInt64(int index) const { return sqlite3_column_int64(stmt_, index); }

int Statement::columnInt(int index) const { return sqlite3_column_int(stmt_, index); }

QString Statement::columnText(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  // The length is read after the text: fetching the text may convert the value, and the byte count
  // must match the converted form.
  const int bytes = sqlite3_column_bytes(stmt_, index);
  return text ? QString::fromUtf8(text, bytes) : QString();
}

QByteArrayView Statement::columnUtf8(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  return text ? QByteArrayView(text, sqlite3_column_bytes(stmt_, index)) : QByteArrayView();
}

std::optional<int> Statement::columnOptionalInt(int index) const {
  // NULL is tested first because sqlite3_column_int would turn it into 0, the same as a stored
  // zero.
  if (columnIsNull(index)) return std::nullopt;
  return columnInt(index);
}

double Statement::columnDouble(int index) const { return sqlite3_column_double(stmt_, index); }

std::optional<double> Statement::columnOptionalDouble(int index) const {
  if (columnIsNull(index)) return std::nullopt;
  return columnDouble(index);
}

bool Statement::columnIsNull(int index) const {
  return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

// IMMEDIATE takes the write lock now, so a competing writer shows up here rather than midway
// through the work. If BEGIN throws, the destructor never runs and no ROLLBACK is sent.
Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.exec(QStringLiteral("ROLLBACK"));
  } catch (const DatabaseError&) {
    // SQLite may already have rolled back on its own (e.g. after an I/O error).
  }
}

void Transaction::commit() {
  connection_.exec(QStringLiteral("COMMIT"));
  // Cleared only once COMMIT has succeeded; if it throws, the destructor still rolls back.
  open_ = false;
}

}  // namespace sqlite
}  // namespace voxpile
