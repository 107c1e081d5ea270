// A small RAII layer over the SQLite C API: a connection, prepared statements with typed binding
// and reading, and a transaction that rolls back unless committed. Every failure throws
// DatabaseError carrying SQLite's message. Objects are not thread-safe; use each from one thread.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace voxpile {

// An SQLite failure; what() is SQLite's message, code() its (extended) result code.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(const std::string& message, int code);
  explicit DatabaseError(const QString& message, int code = 1);
  int code() const { return code_; }

 private:
  int code_;
};

namespace sqlite {

class Statement;

class Connection {
 public:
  // Opens (and with `create`, creates) the file at `path`; ":memory:" for an in-memory database.
  static Connection open(const QString& path, bool create = true, bool readOnly = false);
  static Connection openInMemory();

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs one or more statements without results.
  void exec(const QString& sql);
  Statement prepare(const QString& sql);
  // Rows changed by the last INSERT/UPDATE/DELETE, and the last inserted rowid.
  int changes() const;
  qint64 lastInsertRowId() const;
  // The first column of the first row of `sql` as an integer (0 when there is no row).
  qint64 scalar(const QString& sql);

  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(Connection& connection, const QString& sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1. A null QString binds as empty text, never as NULL.
  Statement& bind(int index, qint64 value);
  Statement& bind(int index, int value);
  Statement& bind(int index, const QString& value);
  Statement& bind(int index, std::optional<int> value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::optional<double> value);
  Statement& bindNull(int index);

  // Advances to the next row: true while there is a row, false when done.
  bool step();
  // Runs a statement without results to completion.
  void run();
  // Resets the statement (keeping its bindings) so it can run again.
  void reset();

  // Columns are numbered from 0.
  qint64 columnInt64(int index) const;
  int columnInt(int index) const;
  QString columnText(int index) const;
  // The column's text as SQLite holds it (UTF-8), valid until the next step or reset.
  QByteArrayView columnUtf8(int index) const;
  std::optional<int> columnOptionalInt(int index) const;
  double columnDouble(int index) const;
  std::optional<double> columnOptionalDouble(int index) const;
  bool columnIsNull(int index) const;

 private:
  void check(int rc) const;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() ran.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

}  // namespace sqlite
}  // namespace voxpile
