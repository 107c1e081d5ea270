/*
 * Checks where the history database ends up at start: the first root folder that can be created
 * and written to and has enough free space wins, and without one the history stays in memory.
 * Further tests cover copying a legacy database from the documents folder, moving an unreadable
 * file aside and leaving a file of a newer version untouched. DatabaseLocator receives its roots,
 * documents folder and free space as functions, which lets the tests point it into a temporary
 * folder and pretend that a disk is full. Some tests pass the resulting path on to an AppDatabase
 * to see where rows go.
 */
#include "db/database_location.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/app_database.h"
#include "db/sqlite.h"
#include "db_test_support.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using dbtest::linesAt;
using dbtest::linesContaining;
using dbtest::readFile;
using dbtest::writeFile;
using ::testing::IsEmpty;

// Takes the list by value so that the coroutine frame owns its copy.
QCoro::Task<QStringList> rootsTask(QStringList roots) { co_return roots; }

// The content differs in every run, so tests keep the array and compare files with it. The buffer
// starts uninitialised because the loop overwrites each byte with a value from 0 to 255.
QByteArray randomBytes(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes) byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return bytes;
}

// A small real database with one text value in table `marker`.
void writeMarkerDatabase(const QString& path, const QString& value) {
  // The connection closes on return, so callers find a complete file they can copy, damage or
  // compare.
  auto connection = sqlite::Connection::open(path);
  connection.exec(u"CREATE TABLE marker (v TEXT NOT NULL)"_s);
  sqlite::Statement insert = connection.prepare(u"INSERT INTO marker (v) VALUES (?1)"_s);
  insert.bind(1, value).run();
}

QString markerOf(const QString& path) {
  auto connection = sqlite::Connection::open(path, false);
  sqlite::Statement select = connection.prepare(u"SELECT v FROM marker"_s);
  // A table without rows gives a null string, which differs from every marker the tests write.
  return select.step() ? select.columnText(0) : QString();
}

// Everything a test touches lies below dir_, including the roots and the documents folder.
class DatabaseLocationTest : public ::testing::Test {
 protected:
  QString sandbox(const QString& relative) const { return dir_.filePath(relative); }
  // A root that can never be created: its parent is a regular file.
  QString unusableRoot() {
    // Nothing can be created below a regular file, whoever runs the test. Taking away write
    // permission would not stop a test that runs as root.
    writeFile(sandbox(u"plain-file"_s), "x");
    return sandbox(u"plain-file/root"_s);
  }
  // Only a path: the folder does not exist until a test calls makeLegacyDir.
  QString documents() const { return sandbox(u"documents"_s); }
  QString legacyPath() const { return documents() + u"/voxpile/db/voxpile_database.sqlite"_s; }
  void makeLegacyDir() const { QDir().mkpath(documents() + u"/voxpile/db"_s); }

  // By default there is no documents folder, hence nothing to migrate, and each folder reports 1
  // GiB (1 << 30 bytes) free, so the real disk has no influence on the outcome.
  std::unique_ptr<DatabaseLocator> locator(
      const QStringList& roots, std::optional<QString> documents = std::nullopt,
      DatabaseLocator::FreeSpace freeSpace = [](const QString&) { return qint64(1) << 30; }) {
    // The lists are captured by value because the locator outlives this call. It also keeps a
    // pointer to the fixture for the counter, so it must not outlive the test.
    return std::make_unique<DatabaseLocator>(
        [this, roots] {
          ++rootCalls_;
          return rootsTask(roots);
        },
        [documents] { return documents; }, std::move(freeSpace));
  }

  QTemporaryDir dir_;
  // Counts how often the roots were asked for, which shows whether the search was repeated.
  int rootCalls_ = 0;
};

TEST_F(DatabaseLocationTest, WritableFirstRootHoldsTheDatabase) {
  LogCapture capture;
  const QString root = sandbox(u"appdata"_s);
  const DatabaseBootstrap result =
      waitOrThrow(locator({root, sandbox(u"temp"_s)})->ensureDatabaseReady());
  // The fields are the folder, the file, the index of the chosen root, the source of a migration
  // and the warning. Index 0 with no warning is the normal case.
  EXPECT_EQ(result, (DatabaseBootstrap{root + u"/db"_s, root + u"/db/voxpile_database.sqlite"_s, 0,
                                       std::nullopt, std::nullopt}));
  EXPECT_TRUE(QFileInfo(root + u"/db"_s).isDir());
  // The file used to test for write access must be removed again.
  EXPECT_FALSE(QFile::exists(root + u"/db/.write_probe"_s));
  // Later roots are not even created once an earlier one works.
  EXPECT_FALSE(QFile::exists(sandbox(u"temp"_s)));
  const QStringList resolved =
      linesContaining(capture.lines(), u"msg=\"database directory resolved\""_s);
  ASSERT_EQ(resolved.size(), 1);
  EXPECT_THAT(resolved[0].toStdString(), ::testing::HasSubstr("fallback_index=0"));
}

TEST_F(DatabaseLocationTest, UnusableRootFallsBackToTheNextWithAWarning) {
  LogCapture capture;
  const QString bad = unusableRoot();
  const QString fallback = sandbox(u"temp"_s);
  const DatabaseBootstrap result = waitOrThrow(locator({bad, fallback})->ensureDatabaseReady());
  // The index is the position in the list of roots, so the second root gives 1.
  EXPECT_EQ(result.fallbackIndex, 1);
  EXPECT_EQ(result.databasePath, fallback + u"/db/voxpile_database.sqlite"_s);
  EXPECT_EQ(result.warning, u"History is stored in a fallback folder: "_s + fallback + u"/db"_s);
  const QStringList unavailable = linesContaining(linesAt(capture, LogLevel::Warning),
                                                  u"msg=\"database directory unavailable\""_s);
  ASSERT_EQ(unavailable.size(), 1);
  EXPECT_TRUE(unavailable[0].contains(bad + u"/db"_s));
  // A path below a regular file counts as not found, and as it cannot be resolved the log carries
  // a resolve_error in place of a resolved path.
  EXPECT_TRUE(unavailable[0].contains(u"type=\"notFound\""_s));
  EXPECT_TRUE(unavailable[0].contains(u"resolve_error="_s));
}

TEST_F(DatabaseLocationTest, WithoutAWritableRootHistoryLivesInMemory) {
  LogCapture capture;
  const QString bad = unusableRoot();
  const DatabaseBootstrap result =
      waitOrThrow(locator({bad, bad + u"2"_s})->ensureDatabaseReady());
  EXPECT_EQ(result,
            (DatabaseBootstrap{std::nullopt, std::nullopt, -1, std::nullopt,
                               u"History is unavailable: no writable data folder was found."_s}));
  EXPECT_EQ(linesContaining(linesAt(capture, LogLevel::Error),
                            u"no writable database directory, using an in-memory database"_s)
                .size(),
            1);
  // The database follows the bootstrap into memory.
  AppDatabase db([&result]() -> QCoro::Task<DatabaseBootstrap> {
    // Without a path the bootstrap leads AppDatabase into memory, so the two classes agree on what
    // a missing path means.
    return dbtest::bootstrapAt(result.databasePath);
  });
  EXPECT_TRUE(waitOrThrow(db.isInMemory()));
}

TEST_F(DatabaseLocationTest, AFolderOnAFullDiskIsPassedOverAndSaidInTheWarning) {
  const QString full = sandbox(u"full"_s);
  const QString roomy = sandbox(u"roomy"_s);
  const auto freeSpace = [full](const QString& folder) {
    // One byte below the minimum, so the full disk is pinned right at the limit. The prefix match
    // covers the root and the folders below it.
    return folder.startsWith(full) ? DatabaseLocator::kMinimumFreeBytes - 1 : qint64(1) << 30;
  };
  const QString fullLine = u"The disk of the data folder "_s + full +
                           u"/db is full; history is not stored there."_s;
  LogCapture capture;
  const DatabaseBootstrap fallback =
      waitOrThrow(locator({full, roomy}, std::nullopt, freeSpace)->ensureDatabaseReady());
  EXPECT_EQ(fallback.databasePath, roomy + u"/db/voxpile_database.sqlite"_s);
  // The reason for skipping the first folder comes on its own line ahead of the place that was
  // used instead.
  EXPECT_EQ(fallback.warning,
            fullLine + u"\nHistory is stored in a fallback folder: "_s + roomy + u"/db"_s);
  EXPECT_EQ(linesContaining(linesAt(capture, LogLevel::Warning),
                            u"msg=\"database directory is on a full disk\""_s)
                .size(),
            1);

  // With the full folder as the only root there is nowhere left to go, and the same first line is
  // now followed by the in-memory message.
  const DatabaseBootstrap inMemory =
      waitOrThrow(locator({full}, std::nullopt, freeSpace)->ensureDatabaseReady());
  EXPECT_EQ(inMemory.databasePath, std::nullopt);
  EXPECT_EQ(inMemory.warning,
            fullLine + u"\nHistory is unavailable: no writable data folder was found."_s);
}

// The same with a real full disk: a small tmpfs filled to the brim, where this test may mount one.
TEST_F(DatabaseLocationTest, ARealFullDiskIsPassedOver) {
  const QString mountPoint = sandbox(u"small"_s);
  ASSERT_TRUE(QDir().mkpath(mountPoint));
  // Mounting needs rights that an ordinary user lacks, so the test is skipped there rather than
  // failed.
  if (::mount("tmpfs", mountPoint.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  // Unmounts on every way out, including a failed ASSERT, which returns from the test. It runs
  // before the fixture removes the folder, and MNT_DETACH lets it succeed even if something still
  // has a file open there.
  struct Unmount {
    QByteArray path;
    ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
  } unmount{mountPoint.toLocal8Bit()};
  {
    QFile filler(mountPoint + u"/filler"_s);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers its writes, so a full disk may not show until the flush. The loop ends at the
    // first write or flush that does not succeed.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // A few blocks left, as on a disk that is nearly full: small writes such as the folder's
    // probe still succeed there.
    filler.close();
    // Cutting off 64 KiB gives back sixteen blocks of 4096 bytes.
    ASSERT_TRUE(filler.resize(filler.size() - 64 * 1024));
  }
  // Confirms the setup: what was given back must still be less than the minimum, or the folder
  // would rightly be accepted.
  EXPECT_LT(freeBytes(mountPoint), DatabaseLocator::kMinimumFreeBytes);
  const DatabaseBootstrap result =
      waitOrThrow(locator({mountPoint}, std::nullopt, &freeBytes)->ensureDatabaseReady());
  EXPECT_EQ(result.databasePath, std::nullopt);
  ASSERT_TRUE(result.warning.has_value());
  EXPECT_TRUE(result.warning->startsWith(u"The disk of the data folder "_s + mountPoint))
      << result.warning->toStdString();
  // The disk around the mount must still report enough room. This shows that the figure belongs to
  // the disk of the given folder, and it also means the test needs that much space where temporary
  // files live.
  EXPECT_GT(freeBytes(dir_.path()), DatabaseLocator::kMinimumFreeBytes);
}

TEST_F(DatabaseLocationTest, EveryCallGetsTheResultOfTheFirst) {
  LogCapture capture;
  auto once = locator({sandbox(u"appdata"_s)});
  // Both start before either has finished.
  QCoro::Task<DatabaseBootstrap> first = once->ensureDatabaseReady();
  QCoro::Task<DatabaseBootstrap> second = once->ensureDatabaseReady();
  const DatabaseBootstrap a = waitOrThrow(std::move(first));
  const DatabaseBootstrap b = waitOrThrow(std::move(second));
  // Asks once more after the search has ended, while the first two calls overlapped. All three
  // must share one search, as the counter and the single log line confirm.
  const DatabaseBootstrap c = waitOrThrow(once->ensureDatabaseReady());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(rootCalls_, 1);
  EXPECT_EQ(linesContaining(capture.lines(), u"msg=\"database directory resolved\""_s).size(), 1);
}

TEST_F(DatabaseLocationTest, LegacyDatabaseWithItsWalIsCopiedAndLeftInPlace) {
  LogCapture capture;
  makeLegacyDir();
  {
    // Leave the last write in the -wal file only, as a program that was killed would.
    auto connection = sqlite::Connection::open(legacyPath());
    connection.exec(u"PRAGMA journal_mode = WAL"_s);
    // Closing the last connection normally writes the -wal into the main file and deletes it.
    // Switching that off leaves the row in the -wal alone.
    sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    connection.exec(u"CREATE TABLE marker (v TEXT NOT NULL)"_s);
    sqlite::Statement insert = connection.prepare(u"INSERT INTO marker (v) VALUES (?1)"_s);
    insert.bind(1, u"only in the wal"_s).run();
  }
  // SQLite can rebuild this file from the -wal, so the migration has to work without it.
  QFile::remove(legacyPath() + u"-shm"_s);
  ASSERT_TRUE(QFile::exists(legacyPath() + u"-wal"_s));
  // Both files are kept byte for byte, to prove later that the migration only read them.
  const QByteArray legacyMain = readFile(legacyPath());
  const QByteArray legacyWal = readFile(legacyPath() + u"-wal"_s);

  const QString root = sandbox(u"appdata"_s);
  const DatabaseBootstrap result =
      waitOrThrow(locator({root}, documents())->ensureDatabaseReady());
  EXPECT_EQ(result.migratedFrom, legacyPath());
  EXPECT_EQ(result.warning, std::nullopt);
  // The marker can be read only if the -wal was copied along with the main file under the matching
  // name.
  EXPECT_EQ(markerOf(*result.databasePath), u"only in the wal"_s);
  EXPECT_EQ(readFile(legacyPath()), legacyMain);
  EXPECT_EQ(readFile(legacyPath() + u"-wal"_s), legacyWal);
  const QStringList migrated =
      linesContaining(capture.lines(), u"msg=\"legacy database migrated\""_s);
  ASSERT_EQ(migrated.size(), 1);
  EXPECT_TRUE(migrated[0].contains(legacyPath()));
}

TEST_F(DatabaseLocationTest, MigrationCopiesTheCompanionsThatExist) {
  makeLegacyDir();
  // Plain text is enough because the migration copies bytes and does not open the file as a
  // database.
  writeFile(legacyPath(), "main bytes");
  writeFile(legacyPath() + u"-wal"_s, "wal bytes");
  const QString target = sandbox(u"new/voxpile_database.sqlite"_s);
  QDir().mkpath(sandbox(u"new"_s));
  // The legacy database has no -shm, so nothing would overwrite this one. It must be removed, as
  // it would otherwise lie beside a database it does not belong to.
  writeFile(target + u"-shm"_s, "stale shm of an earlier database");

  const LegacyMigration migration = migrateLegacyDatabase(target, documents());
  EXPECT_EQ(migration, (LegacyMigration{legacyPath(), std::nullopt}));
  EXPECT_EQ(readFile(target), "main bytes");
  EXPECT_EQ(readFile(target + u"-wal"_s), "wal bytes");
  EXPECT_FALSE(QFile::exists(target + u"-shm"_s));
  EXPECT_TRUE(QFile::exists(legacyPath()));
  EXPECT_TRUE(QFile::exists(legacyPath() + u"-wal"_s));
}

TEST_F(DatabaseLocationTest, MigrationHasNothingToDoWithoutALegacyFileOrWithAnExistingTarget) {
  const QString target = sandbox(u"new/voxpile_database.sqlite"_s);
  QDir().mkpath(sandbox(u"new"_s));
  // No documents folder, and a documents folder without a legacy database.
  EXPECT_EQ(migrateLegacyDatabase(target, std::nullopt), LegacyMigration{});
  // A result equal to the empty LegacyMigration means that there was no migration and no error.
  EXPECT_EQ(migrateLegacyDatabase(target, documents()), LegacyMigration{});
  EXPECT_FALSE(QFile::exists(target));
  // An existing target is never overwritten.
  makeLegacyDir();
  writeFile(legacyPath(), "legacy");
  writeFile(target, "current");
  // The existence of the target alone decides, although "current" is no valid database at all.
  EXPECT_EQ(migrateLegacyDatabase(target, documents()), LegacyMigration{});
  EXPECT_EQ(readFile(target), "current");
}

TEST_F(DatabaseLocationTest, ExistingDatabaseWinsOverTheLegacyOne) {
  makeLegacyDir();
  writeMarkerDatabase(legacyPath(), u"legacy"_s);
  const QString root = sandbox(u"appdata"_s);
  QDir().mkpath(root + u"/db"_s);
  writeMarkerDatabase(root + u"/db/voxpile_database.sqlite"_s, u"current"_s);

  const DatabaseBootstrap result =
      waitOrThrow(locator({root}, documents())->ensureDatabaseReady());
  // An existing database is the normal case even with a legacy file around, so no source and no
  // warning are reported.
  EXPECT_EQ(result, (DatabaseBootstrap{root + u"/db"_s, root + u"/db/voxpile_database.sqlite"_s, 0,
                                       std::nullopt, std::nullopt}));
  EXPECT_EQ(markerOf(*result.databasePath), u"current"_s);
}

TEST_F(DatabaseLocationTest, FailedMigrationKeepsWhatWasCopiedAndWarns) {
  LogCapture capture;
  makeLegacyDir();
  writeMarkerDatabase(legacyPath(), u"legacy"_s);
  // A folder of that name cannot be copied as a file, so the main file succeeds and its companion
  // fails.
  QDir().mkpath(legacyPath() + u"-wal"_s);  // a -wal that cannot be copied
  const QString root = sandbox(u"appdata"_s);

  const DatabaseBootstrap result =
      waitOrThrow(locator({root}, documents())->ensureDatabaseReady());
  // The source is named together with the warning because the main file did arrive. The copy is
  // kept and can be read, as the marker shows further down.
  EXPECT_EQ(result.migratedFrom, legacyPath());
  ASSERT_TRUE(result.warning.has_value());
  EXPECT_TRUE(result.warning->startsWith(u"Could not migrate the existing history: "_s))
      << result.warning->toStdString();
  // Longer than the fixed text, so the cause of the failure must follow it.
  EXPECT_GT(result.warning->size(), u"Could not migrate the existing history: "_s.size());
  EXPECT_EQ(markerOf(*result.databasePath), u"legacy"_s);
  const QStringList failed = linesContaining(linesAt(capture, LogLevel::Warning),
                                             u"msg=\"legacy database migration failed\""_s);
  ASSERT_EQ(failed.size(), 1);
  EXPECT_TRUE(failed[0].contains(legacyPath()));
  EXPECT_TRUE(failed[0].contains(*result.databasePath));
}

TEST_F(DatabaseLocationTest, UnreadableDatabaseIsKeptAsideAndReplacedByAFreshOne) {
  LogCapture capture;
  // An unusable first root brings in the fallback message as well, so the test also fixes the
  // order of the two lines in the warning.
  const QString bad = unusableRoot();
  const QString root = sandbox(u"temp"_s);
  const QString path = root + u"/db/voxpile_database.sqlite"_s;
  QDir().mkpath(root + u"/db"_s);
  const QByteArray garbage = randomBytes(8192);
  const QByteArray garbageWal = randomBytes(1000);
  writeFile(path, garbage);
  writeFile(path + u"-wal"_s, garbageWal);

  const DatabaseBootstrap result = waitOrThrow(locator({bad, root})->ensureDatabaseReady());
  ASSERT_EQ(result.databasePath, path);
  ASSERT_TRUE(result.warning.has_value());
  const QStringList lines = result.warning->split(u'\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], u"History is stored in a fallback folder: "_s + root + u"/db"_s);
  const QString prefix = u"The history database could not be opened; it was kept as "_s;
  ASSERT_TRUE(lines[1].startsWith(prefix)) << lines[1].toStdString();
  const QString kept = lines[1].mid(prefix.size());
  // The kept file is named after the original plus ".corrupt-" and three groups of eight, six and
  // three digits. The path is escaped because its dots would otherwise match any character.
  EXPECT_TRUE(
      QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(path) +
                                                             u"\\.corrupt-\\d{8}-\\d{6}-\\d{3}"_s))
          .match(kept)
          .hasMatch())
      << kept.toStdString();
  EXPECT_EQ(readFile(kept), garbage);
  // The -wal moves with the same suffix. Left behind, it would lie next to the fresh database that
  // is created under the old name.
  EXPECT_EQ(readFile(kept + u"-wal"_s), garbageWal);
  // The locator returns the path but does not create the file: that happens when AppDatabase opens
  // it.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(path + u"-wal"_s));
  const QStringList errors = linesContaining(linesAt(capture, LogLevel::Error),
                                             u"msg=\"unusable database moved aside\""_s);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(u"path=\""_s + path + u'"'));
  EXPECT_TRUE(errors[0].contains(kept));

  // A fresh database takes its place.
  AppDatabase db([&result]() -> QCoro::Task<DatabaseBootstrap> {
    return dbtest::bootstrapAt(result.databasePath);
  });
  QsoTableData row;
  row.runId = u"run-a"_s;
  row.callsign = u"DL1XYZ"_s;
  ASSERT_TRUE(waitOrThrow(db.insertQso(row)).has_value());
  EXPECT_EQ(waitOrThrow(db.qsoCountOfRun(u"run-a"_s)), 1);
  // Read again after rows were written, to show that the fresh database leaves the kept one alone.
  EXPECT_EQ(readFile(kept), garbage);
}

TEST_F(DatabaseLocationTest, DatabaseWithDamagedPagesIsKeptAsideToo) {
  const QString root = sandbox(u"appdata"_s);
  const QString path = root + u"/db/voxpile_database.sqlite"_s;
  QDir().mkpath(root + u"/db"_s);
  writeMarkerDatabase(path, u"history"_s);
  // Keep the SQLite header but overwrite the rest of the first page, where the schema lives.
  QByteArray damaged = readFile(path);
  ASSERT_GE(damaged.size(), 4096);
  // The first 100 bytes are the SQLite file header, and 100 + 3996 = 4096 reaches the end of a
  // 4096-byte page. The file still looks like a database from its header, so the damage is found
  // only when the schema is read.
  damaged.replace(100, 3996, QByteArray(3996, char(0xff)));
  writeFile(path, damaged);

  const DatabaseBootstrap result = waitOrThrow(locator({root})->ensureDatabaseReady());
  const QString prefix = u"The history database could not be opened; it was kept as "_s;
  ASSERT_TRUE(result.warning.has_value());
  ASSERT_TRUE(result.warning->startsWith(prefix)) << result.warning->toStdString();
  const QString kept = result.warning->mid(prefix.size());
  EXPECT_TRUE(kept.startsWith(path + u".corrupt-"_s)) << kept.toStdString();
  // The damaged bytes are kept exactly as they were, without an attempt at repair.
  EXPECT_EQ(readFile(kept), damaged);
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DatabaseLocationTest, DatabaseOfANewerVersionIsLeftAloneAndHistoryLivesInMemory) {
  LogCapture capture;
  const QString root = sandbox(u"appdata"_s);
  const QString path = root + u"/db/voxpile_database.sqlite"_s;
  QDir().mkpath(root + u"/db"_s);
  writeMarkerDatabase(path, u"from the future"_s);
  {
    auto connection = sqlite::Connection::open(path, false);
    // The file is valid in itself and just one version ahead, so it must not be treated like a
    // damaged one and moved aside.
    connection.exec(u"PRAGMA user_version = %1"_s.arg(AppDatabase::kSchemaVersion + 1));
  }
  const QByteArray before = readFile(path);

  const DatabaseBootstrap result = QCoro::waitFor(locator({root})->ensureDatabaseReady());
  // The folder and index 0 are still reported because the root itself is usable. Only the file
  // path is missing, and that sends the session into memory.
  EXPECT_EQ(result, (DatabaseBootstrap{root + u"/db"_s, std::nullopt, 0, std::nullopt,
                                       QString(kNewerDatabaseWarning)}));
  EXPECT_EQ(kNewerDatabaseWarning,
            u"The history database was written by a newer version of Voxpile; this session's "
            u"history is kept in memory only"_s);

  // The run's contacts go to memory; the file keeps exactly what it held.
  AppDatabase db([&result] { return dbtest::bootstrapAt(result.databasePath); });
  QsoTableData row;
  row.runId = u"run-n"_s;
  row.callsign = u"K1ABC"_s;
  ASSERT_TRUE(QCoro::waitFor(db.insertQso(row)).has_value());
  EXPECT_TRUE(QCoro::waitFor(db.isInMemory()));
  // Compares all bytes, so even a change of the version number or the header would be noticed. The
  // missing -wal further shows that no write was left pending.
  EXPECT_EQ(readFile(path), before);
  EXPECT_FALSE(QFile::exists(path + u"-wal"_s));
  EXPECT_EQ(markerOf(path), u"from the future"_s);
  // The search text has no closing quote, so it matches however the message goes on.
  EXPECT_EQ(linesContaining(linesAt(capture, LogLevel::Warning),
                            u"msg=\"database written by a newer version"_s)
                .size(),
            1);
}

TEST_F(DatabaseLocationTest, PrepareDirectoryCreatesParentsAndLeavesNoProbe) {
  const QString nested = sandbox(u"a/b/c"_s);
  EXPECT_EQ(prepareDirectory(nested), WritableDirectory{nested});
  EXPECT_TRUE(QFileInfo(nested).isDir());
  // The Hidden flag matters because the probe's name starts with a dot and would otherwise not be
  // listed.
  EXPECT_THAT(QDir(nested).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              IsEmpty());
  const QString underFile = unusableRoot();
  EXPECT_EQ(prepareDirectory(underFile), std::nullopt);
  // Here the path itself is a regular file, which must not be mistaken for a usable folder.
  EXPECT_EQ(prepareDirectory(sandbox(u"plain-file"_s)), std::nullopt);
}

TEST_F(DatabaseLocationTest, DescribesWhatIsFoundAtAPath) {
  QDir().mkpath(sandbox(u"dir"_s));
  writeFile(sandbox(u"file"_s), "x");
  QFile::link(sandbox(u"dir"_s), sandbox(u"link-to-dir"_s));
  QFile::link(sandbox(u"gone"_s), sandbox(u"dangling"_s));
  // A link to itself cannot be followed to an end. That is an error of its own, unlike a dangling
  // link, whose target is simply not found.
  QFile::link(sandbox(u"loop"_s), sandbox(u"loop"_s));
  // The temporary folder may itself be reached through a link, so the expected paths are resolved
  // as well instead of being put together from the sandbox name.
  const QString canonicalDir = QFileInfo(sandbox(u"dir"_s)).canonicalFilePath();
  const QString canonicalFile = QFileInfo(sandbox(u"file"_s)).canonicalFilePath();

  // Holds what is seen at the path itself and what is seen after following links. The two differ
  // only for links: "link-to-dir" is a link first and a directory once followed.
  struct Case {
    QString name;
    QString type;
    QString followedType;
    std::optional<QString> resolved;  // none: a resolve_error is expected
  };
  const QList<Case> cases = {
      {u"dir"_s, u"directory"_s, u"directory"_s, canonicalDir},
      {u"file"_s, u"file"_s, u"file"_s, canonicalFile},
      {u"link-to-dir"_s, u"link"_s, u"directory"_s, canonicalDir},
      {u"dangling"_s, u"link"_s, u"notFound"_s, std::nullopt},
      {u"loop"_s, u"link"_s, u"error"_s, std::nullopt},
      {u"missing"_s, u"notFound"_s, u"notFound"_s, std::nullopt},
      {u"file/below"_s, u"notFound"_s, u"notFound"_s, std::nullopt},
  };
  for (const Case& c : cases) {
    // Adds the name of the case to a failure message, since all cases share the lines below.
    SCOPED_TRACE(c.name.toStdString());
    const QString path = sandbox(c.name);
    EXPECT_EQ(typeOf(path, false), c.type);
    EXPECT_EQ(typeOf(path, true), c.followedType);
    const LogFields fields = describeDirectory(path);
    // The number of fields is the same in every case: the fourth is either the resolved path or
    // the reason why there is none.
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], (std::pair<QString, QVariant>{u"path"_s, path}));
    EXPECT_EQ(fields[1], (std::pair<QString, QVariant>{u"type"_s, c.type}));
    EXPECT_EQ(fields[2], (std::pair<QString, QVariant>{u"followed_type"_s, c.followedType}));
    if (c.resolved) {
      EXPECT_EQ(fields[3], (std::pair<QString, QVariant>{u"resolved"_s, *c.resolved}));
    } else {
      EXPECT_EQ(fields[3].first, u"resolve_error"_s);
      EXPECT_FALSE(fields[3].second.toString().isEmpty());
    }
  }
}

}  // namespace
}  // namespace voxpile
