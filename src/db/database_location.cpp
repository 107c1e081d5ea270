/*
 * Chooses the folder for the database file and gets the file ready to be opened.
 * DatabaseLocator::prepare goes through the candidate roots in order; for each one, checkRootNow
 * does the blocking file work in a pooled job, and the loop side then logs the findings and
 * decides. Folders that cannot be written or lack space are passed over, and the first usable one
 * ends the search. The troubles met on the way are gathered into one warning text. A result
 * without a databasePath tells AppDatabase to work in memory.
 */
#include "db/database_location.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThreadPool>
#include <filesystem>
#include <system_error>

#include "common/worker_pool.h"
#include "db/app_database.h"
#include "db/sqlite.h"

namespace voxpile {
namespace fs = std::filesystem;

namespace {

constexpr QStringView kCategory = u"db";

// SQLite may hold recent commits in the -wal file until they are moved into the main file, so the
// companions have to travel with the database when it is copied or renamed.
const QStringList kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm")};

fs::path fsPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString errorText(const std::error_code& error) { return QString::fromStdString(error.message()); }

QVariant optionalField(const std::optional<QString>& value) {
  return value ? QVariant(*value) : QVariant();
}

// The error_code form does not throw on a failed check; a path that cannot be examined reads as
// missing.
bool fileExists(const QString& path) {
  std::error_code error;
  return fs::exists(fsPath(path), error);
}

}  // namespace

// Blocking file-system steps; they run off the event loop.

std::optional<WritableDirectory> prepareDirectory(const QString& path) {
  std::error_code error;
  fs::create_directories(fsPath(path), error);
  if (error) return std::nullopt;
  // Writing a real file shows what permissions alone may hide, such as a read-only mount. A probe
  // that cannot be removed again rules the folder out too.
  QFile probe(path + QStringLiteral("/.write_probe"));
  if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) return std::nullopt;
  // write() may only fill QFile's buffer, so a full disk can first show up in flush().
  const bool written = probe.write("ok") == 2 && probe.flush();
  probe.close();
  const bool removed = probe.remove();
  if (!written || !removed) return std::nullopt;
  return WritableDirectory{path};
}

// An empty result means there was nothing to migrate. migratedFrom without an error means the copy
// succeeded, and with an error that it failed. The legacy files are copied, not moved, so they
// stay where they were.
LegacyMigration migrateLegacyDatabase(const QString& path, const std::optional<QString>& documents) {
  // A database already at the new place wins, so later starts do not copy over newer history.
  if (fileExists(path) || !documents) return {};
  const QString legacy = *documents + QStringLiteral("/voxpile/db/") + kDatabaseFileName;
  if (!fileExists(legacy)) return {};
  std::error_code error;
  fs::copy_file(fsPath(legacy), fsPath(path), error);
  if (error) return {legacy, errorText(error)};
  for (const QString& suffix : kCompanionSuffixes) {
    if (fileExists(legacy + suffix)) {
      // The main file was absent, but a companion may still lie at the target, and copy_file would
      // fail on it without this option.
      fs::copy_file(fsPath(legacy + suffix), fsPath(path + suffix),
                    fs::copy_options::overwrite_existing, error);
      if (error) return {legacy, errorText(error)};
    } else {
      // A companion left over from an earlier database must not be paired with the copied file.
      fs::remove(fsPath(path + suffix), error);
      if (error) return {legacy, errorText(error)};
    }
  }
  return {legacy, std::nullopt};
}

namespace {

// A result with neither keptAs nor moveError means nothing had to be moved. moveError without
// keptAs means the database file is still in place; both together mean it was moved but one of its
// companions was not.
struct SetAsideResult {
  std::optional<QString> keptAs;
  QString reason;  // why the file is unusable
  std::optional<QString> moveError;
};

// Whether SQLite can read the file at `path`; the reason when it cannot. Only a file without the
// SQLite header, or one SQLite calls corrupt or not a database, counts as unusable: a locked or
// unreadable file is left alone.
std::optional<QString> unusableReason(const QString& path) {
  // The header is checked first, by hand: SQLite would treat companions of a foreign file as its
  // own, and they must be kept exactly as found.
  static constexpr char kHeader[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray header = file.read(sizeof kHeader);
  file.close();
  // An empty file passes, because SQLite takes zero bytes as a new database. A file of 5 bytes
  // differs from the 16 expected and is reported.
  if (header.size() > 0 && header != QByteArray(kHeader, sizeof kHeader)) {
    return QStringLiteral("file is not a database");
  }
  try {
    auto connection = sqlite::Connection::open(path, /*create=*/false);
    // SQLite does not read the file when it opens it. This query forces the first read, so a
    // damaged header fails here with its error code.
    connection.scalar(QStringLiteral("PRAGMA schema_version"));
    sqlite::Statement check = connection.prepare(QStringLiteral("PRAGMA quick_check"));
    // quick_check answers with a single row "ok" or with descriptions of the damage, the first of
    // which becomes the reason.
    if (check.step() && check.columnText(0) != QStringLiteral("ok")) return check.columnText(0);
    return std::nullopt;
  } catch (const DatabaseError& error) {
    // An extended SQLite code carries its primary code in the low byte: 779 (a corrupt index) &
    // 0xff = 11, which is SQLITE_CORRUPT.
    const int primary = error.code() & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
      return QString::fromUtf8(error.what());
    return std::nullopt;
  }
}

SetAsideResult setAsideNow(const QString& path) {
  if (!fileExists(path)) return {};
  const std::optional<QString> reason = unusableReason(path);
  if (!reason) return {};
  // The UTC time down to the millisecond keeps files set aside at different times apart; at
  // 12:30:05.007 the name ends in -123005-007.
  const QString keptAs =
      path + QStringLiteral(".corrupt-") +
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  std::error_code error;
  // The database file goes first. If a companion then fails to follow, keptAs still tells where
  // the history went.
  fs::rename(fsPath(path), fsPath(keptAs), error);
  if (error) return {std::nullopt, *reason, errorText(error)};
  for (const QString& suffix : kCompanionSuffixes) {
    if (!fileExists(path + suffix)) continue;
    fs::rename(fsPath(path + suffix), fsPath(keptAs + suffix), error);
    if (error) return {keptAs, *reason, errorText(error)};
  }
  return {keptAs, *reason, std::nullopt};
}

// The schema version stored in the database file at `path`, or none when there is no readable
// database. Read without changing anything: a read-only connection, or, when SQLite cannot open
// the file read-only (a WAL file without its shared-memory companion), the header's user version.
std::optional<int> storedSchemaVersionNow(const QString& path) {
  if (!fileExists(path)) return std::nullopt;
  try {
    auto connection = sqlite::Connection::open(path, /*create=*/false, /*readOnly=*/true);
    return int(connection.scalar(QStringLiteral("PRAGMA user_version")));
  } catch (const DatabaseError&) {
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The SQLite header is 100 bytes long and holds the user version in bytes 60 to 63, so at least
  // 64 bytes are needed below.
  const QByteArray header = file.read(100);
  if (header.size() < 64 || !header.startsWith("SQLite format 3")) return std::nullopt;
  const auto byte = [&header](int i) { return quint32(quint8(header.at(i))); };
  // The highest byte comes first: 0, 0, 0, 6 gives 6 and 0, 0, 1, 2 gives 258. The bytes are
  // widened to quint32 so that shifting the top one by 24 cannot overflow a signed int.
  return int(byte(60) << 24 | byte(61) << 16 | byte(62) << 8 | byte(63));
}

// A failed migration is not logged here; prepare() reports it as a warning.
void logMigration(const QString& path, const LegacyMigration& migration) {
  if (migration.migratedFrom && !migration.error) {
    log().info(u"legacy database migrated", kCategory,
               {{QStringLiteral("from"), *migration.migratedFrom}, {QStringLiteral("to"), path}});
  }
}

void logSetAside(const QString& path, const SetAsideResult& result) {
  if (result.moveError) {
    log().error(u"unusable database could not be moved aside", kCategory,
                {{QStringLiteral("path"), path},
                 {QStringLiteral("kept_as"), optionalField(result.keptAs)},
                 {QStringLiteral("reason"), result.reason}},
                *result.moveError);
  } else if (result.keptAs) {
    log().error(u"unusable database moved aside", kCategory,
                {{QStringLiteral("path"), path}, {QStringLiteral("kept_as"), *result.keptAs}},
                result.reason);
  }
}

// What one data folder turned out to be, found in one trip to a worker.
struct RootCheck {
  bool writable = false;
  // Stays at -1 when the space was not measured or is unknown. Only a known value below the
  // minimum rules a folder out.
  qint64 freeBytes = -1;
  LegacyMigration migration;
  SetAsideResult setAside;
  std::optional<int> storedVersion;
};

// The folder made and probed, its free space measured, and, when it can hold the database, the
// legacy file migrated, an unusable file set aside and the stored schema version read.
RootCheck checkRootNow(const QString& dir, const std::optional<QString>& documents,
                       const std::function<qint64(const QString&)>& freeSpace,
                       qint64 minimumFreeBytes) {
  RootCheck check;
  check.writable = prepareDirectory(dir).has_value();
  if (!check.writable) return check;
  check.freeBytes = freeSpace(dir);
  // Leaves before any database file is touched: a folder on a full disk gets no migration and
  // nothing there is renamed.
  if (check.freeBytes >= 0 && check.freeBytes < minimumFreeBytes) return check;
  const QString path = dir + QLatin1Char('/') + kDatabaseFileName;
  // The order matters. Migration may bring the file in, the next step checks it and may move it
  // away, and the version is read from what is left. After a successful move there is no version,
  // so an unusable file is not taken for a newer one.
  check.migration = migrateLegacyDatabase(path, documents);
  check.setAside = setAsideNow(path);
  check.storedVersion = storedSchemaVersionNow(path);
  return check;
}

// Blocking file-system work goes to the application's worker pool.
template <typename Fn>
auto offLoop(Fn fn) {
  return runOnWorkerPool(*QThreadPool::globalInstance(), std::move(fn));
}

}  // namespace

// The order is the order of preference, and a root's position becomes the fallback index that
// prepare() reports.
QCoro::Task<QStringList> appDataRoots() {
  QStringList roots;
  const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // An empty location is left out, because appending "/db" to it would point at the root of the
  // file system.
  if (!appData.isEmpty()) roots.append(appData);
  const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  if (!temp.isEmpty()) roots.append(temp);
  roots.append(QCoreApplication::applicationDirPath());
  co_return roots;
}

QString typeOf(const QString& path, bool followLinks) {
  std::error_code error;
  const fs::file_status status =
      followLinks ? fs::status(fsPath(path), error) : fs::symlink_status(fsPath(path), error);
  // These two types are settled before the error code is looked at, because a missing path may set
  // the code as well and would then be reported as an error.
  switch (status.type()) {
    case fs::file_type::not_found:
      return QStringLiteral("notFound");
    case fs::file_type::none:
      return QStringLiteral("error");
    default:
      break;
  }
  if (error) return QStringLiteral("error");
  switch (status.type()) {
    case fs::file_type::regular:
      return QStringLiteral("file");
    case fs::file_type::directory:
      return QStringLiteral("directory");
    case fs::file_type::symlink:
      return QStringLiteral("link");
    default:
      return QStringLiteral("notFound");
  }
}

// The two types differ for a symbolic link: one that leads nowhere shows "link" and "notFound".
// canonical() needs an existing path, so a missing folder ends up with resolve_error instead of
// resolved.
LogFields describeDirectory(const QString& path) {
  LogFields fields{{QStringLiteral("path"), path},
                   {QStringLiteral("type"), typeOf(path, false)},
                   {QStringLiteral("followed_type"), typeOf(path, true)}};
  std::error_code error;
  const fs::path resolved = fs::canonical(fsPath(path), error);
  if (error) {
    fields.append({QStringLiteral("resolve_error"), errorText(error)});
  } else {
    fields.append({QStringLiteral("resolved"), QFile::decodeName(resolved.c_str())});
  }
  return fields;
}

namespace {

QString fullDiskLine(const QString& dir) {
  return QStringLiteral("The disk of the data folder %1 is full; history is not stored there.")
      .arg(QDir::toNativeSeparators(dir));
}

}  // namespace

qint64 freeBytes(const QString& folder) {
  const QStorageInfo storage(folder);
  return storage.isValid() ? storage.bytesAvailable() : -1;
}

std::optional<QString> documentsPath() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) return std::nullopt;
  return documents;
}

DatabaseLocator::DatabaseLocator() : DatabaseLocator(&appDataRoots, &documentsPath, &freeBytes) {}

DatabaseLocator::DatabaseLocator(Roots roots, Documents documents, FreeSpace freeSpace)
    : roots_(std::move(roots)),
      documents_(std::move(documents)),
      freeSpace_(std::move(freeSpace)) {}

DatabaseLocator::~DatabaseLocator() = default;

DatabaseLocator& DatabaseLocator::instance() {
  // Built on the first call, and C++ guarantees that this happens once even with several threads.
  // Callers through instance() therefore share one preparation_.
  static DatabaseLocator locator;
  return locator;
}

QCoro::Task<DatabaseBootstrap> DatabaseLocator::ensureDatabaseReady() {
  return preparation_.run([this] { return prepare(); });
}

QCoro::Task<DatabaseBootstrap> DatabaseLocator::prepare() {
  QCoro::Task<QStringList> rootsTask = roots_();
  const QStringList roots = co_await std::move(rootsTask);
  // The folders passed over because their disk is full, for the warning.
  QStringList full;
  for (int i = 0; i < roots.size(); ++i) {
    const QString dir = roots.at(i) + QStringLiteral("/db");
    // One trip to a worker for the whole folder: the start-up waits for this.
    QCoro::Task<RootCheck> checking =
        offLoop([dir, documents = documents_(), freeSpace = freeSpace_] {
          // Runs on a pool thread with copies alone and does not touch the locator; documents_()
          // was already called on the loop.
          return checkRootNow(dir, documents, freeSpace, kMinimumFreeBytes);
        });
    const RootCheck check = co_await std::move(checking);
    if (!check.writable) {
      log().warn(u"database directory unavailable", kCategory, describeDirectory(dir));
      continue;
    }
    const qint64 free = check.freeBytes;
    // The same test made checkRootNow stop early, so the two have to stay alike. Otherwise a
    // folder whose database was not examined could be chosen.
    if (free >= 0 && free < kMinimumFreeBytes) {
      log().warn(u"database directory is on a full disk", kCategory,
                 {{QStringLiteral("path"), dir}, {QStringLiteral("bytes_free"), free}});
      full.append(dir);
      continue;
    }
    const QString path = dir + QLatin1Char('/') + kDatabaseFileName;
    const LegacyMigration& migration = check.migration;
    logMigration(path, migration);
    // A failed migration does not rule the folder out; the search still ends here, and the error
    // goes into the warning.
    if (migration.error) {
      log().warn(u"legacy database migration failed", kCategory,
                 {{QStringLiteral("from"), optionalField(migration.migratedFrom)},
                  {QStringLiteral("to"), path},
                  {QStringLiteral("error"), *migration.error}});
    }
    logSetAside(path, check.setAside);
    const std::optional<QString>& keptAs = check.setAside.keptAs;
    // A database from a newer version of the program is left exactly as it is; this run keeps its
    // history in memory instead of failing every write.
    const std::optional<int>& storedVersion = check.storedVersion;
    // A stored version of 7 counts as newer, while 6 is current and lower ones are upgraded on
    // opening. A file without a readable version counts as not newer.
    const bool newer = storedVersion && *storedVersion > AppDatabase::kSchemaVersion;
    if (newer) {
      log().warn(u"database written by a newer version, using an in-memory database", kCategory,
                 {{QStringLiteral("path"), path},
                  {QStringLiteral("version_found"), *storedVersion},
                  {QStringLiteral("version"), AppDatabase::kSchemaVersion}});
    }

    QStringList lines;
    for (const QString& fullDir : full) lines.append(fullDiskLine(fullDir));
    // Any position after the first means that a preferred folder was passed over, and the user is
    // told where the history is now.
    if (i > 0) lines.append(QStringLiteral("History is stored in a fallback folder: ") + dir);
    if (migration.error) {
      lines.append(QStringLiteral("Could not migrate the existing history: ") + *migration.error);
    }
    if (keptAs) {
      lines.append(QStringLiteral("The history database could not be opened; it was kept as ") +
                   *keptAs);
    }
    if (newer) lines.append(kNewerDatabaseWarning);
    const std::optional<QString> warning =
        lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.join(QLatin1Char('\n')));
    log().info(u"database directory resolved", kCategory,
               {{QStringLiteral("db_dir"), dir},
                {QStringLiteral("fallback_index"), i},
                {QStringLiteral("migrated_from"), optionalField(migration.migratedFrom)},
                {QStringLiteral("warning"), optionalField(warning)}});
    // For a newer database the path alone is withheld; the folder and its index are still
    // reported.
    const std::optional<QString> databasePath = newer ? std::nullopt : std::optional(path);
    co_return DatabaseBootstrap{dir, databasePath, i, migration.migratedFrom, warning};
  }
  // Reached when no root passed both tests. The index -1 marks that none was chosen, and the lines
  // on full disks tell the user which folders lacked only space.
  log().error(u"no writable database directory, using an in-memory database", kCategory,
              {{QStringLiteral("roots"), roots}});
  QStringList lines;
  for (const QString& fullDir : full) lines.append(fullDiskLine(fullDir));
  lines.append(QStringLiteral("History is unavailable: no writable data folder was found."));
  co_return DatabaseBootstrap{std::nullopt, std::nullopt, -1, std::nullopt,
                              lines.join(QLatin1Char('\n'))};
}

QCoro::Task<DatabaseBootstrap> ensureDatabaseReady() {
  return DatabaseLocator::instance().ensureDatabaseReady();
}

}  // namespace voxpile
