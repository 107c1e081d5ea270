// Where the history database lives.
//
// At start-up the locator tries each data root in turn (application data, temp, the executable's
// folder), makes "<root>/db" and checks it can be written. The first usable one holds
// voxpile_database.sqlite; a database left in the old documents location is copied there once, and
// a file there that SQLite cannot read is moved aside (never deleted) so a fresh one can be made.
// When no root is writable, or the file there was written by a newer version of the program
// (which is then left untouched), the history lives in memory for this run. Problems the user should know
// about end up in DatabaseBootstrap::warning.
#pragma once

#include <QCoro/QCoroTask>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "common/run_once.h"
#include "logging/app_logger.h"

namespace voxpile {

// The outcome of locating the database.
struct DatabaseBootstrap {
  std::optional<QString> directory;     // the "db" folder, none when in memory
  std::optional<QString> databasePath;  // none: use an in-memory database
  int fallbackIndex = -1;               // index of the chosen root, -1 when none was writable
  std::optional<QString> migratedFrom;  // the legacy file copied in, if any
  std::optional<QString> warning;       // lines for the user, joined by "\n"

  bool operator==(const DatabaseBootstrap&) const = default;
};

// A directory that exists and accepted a test write.
struct WritableDirectory {
  QString path;

  bool operator==(const WritableDirectory&) const = default;
};

// The outcome of copying a legacy database: migratedFrom is the legacy file when one was found
// (even if copying it failed), error the file-system message when copying failed.
struct LegacyMigration {
  std::optional<QString> migratedFrom;
  std::optional<QString> error;

  bool operator==(const LegacyMigration&) const = default;
};

inline constexpr QLatin1String kDatabaseFileName("voxpile_database.sqlite");
// The warning when the database file's schema is newer than this program's: the file is left
// untouched and the run keeps its history in memory.
inline constexpr QLatin1String kNewerDatabaseWarning(
    "The history database was written by a newer version of Voxpile; this session's history is "
    "kept in memory only");

// Candidate roots in order of preference: application data, temp, the executable's folder.
QCoro::Task<QStringList> appDataRoots();
// Creates `path` (with parents) and checks a file can be written and removed there. Blocks on the
// disk: the locator calls it on a worker.
std::optional<WritableDirectory> prepareDirectory(const QString& path);
// "path", "type", "followed_type" and "resolved" (or "resolve_error") for logging.
LogFields describeDirectory(const QString& path);
// "file", "directory", "link", "notFound" (missing or another kind) or "error".
QString typeOf(const QString& path, bool followLinks);
// The bytes available to this process on the file system of `folder` (QStorageInfo); negative
// when unknown.
qint64 freeBytes(const QString& folder);
// The user's documents folder, where older versions kept the database.
std::optional<QString> documentsPath();
// Copies <documents>/voxpile/db/voxpile_database.sqlite (and its -wal/-shm) to `path` unless a file
// is already there. Legacy files are never moved or deleted. Blocks on the disk like
// prepareDirectory(). (The locator also sets aside a file at `path` that is not a usable SQLite
// database, with its -wal/-shm companions, as "<path>.corrupt-<UTC timestamp>".)
LegacyMigration migrateLegacyDatabase(const QString& path, const std::optional<QString>& documents);

// Locates the database once: every call returns the result of the first, and callers arriving
// while it runs wait for the same result.
// A folder with less free space than kMinimumFreeBytes is passed over as full: the database there
// would open, then fail every write.
class DatabaseLocator {
 public:
  using Roots = std::function<QCoro::Task<QStringList>()>;
  using Documents = std::function<std::optional<QString>()>;
  // The bytes free to this process on the file system of a folder; negative when unknown.
  using FreeSpace = std::function<qint64(const QString& folder)>;

  static constexpr qint64 kMinimumFreeBytes = 1024 * 1024;

  // The program's locator: appDataRoots(), documentsPath() and freeBytes().
  DatabaseLocator();
  DatabaseLocator(Roots roots, Documents documents, FreeSpace freeSpace = &freeBytes);
  ~DatabaseLocator();
  DatabaseLocator(const DatabaseLocator&) = delete;
  DatabaseLocator& operator=(const DatabaseLocator&) = delete;

  QCoro::Task<DatabaseBootstrap> ensureDatabaseReady();

  // The process-wide locator.
  static DatabaseLocator& instance();

 private:
  QCoro::Task<DatabaseBootstrap> prepare();

  Roots roots_;
  Documents documents_;
  FreeSpace freeSpace_;
  RunOnce<DatabaseBootstrap> preparation_;
};

// DatabaseLocator::instance().ensureDatabaseReady().
QCoro::Task<DatabaseBootstrap> ensureDatabaseReady();

}  // namespace voxpile
