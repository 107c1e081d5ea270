/*
 * Tests the settings store against real files in a temporary directory, with time moved by hand. A
 * change is visible in memory at once and reaches the file later, through the delayed write, a
 * flush or the store's destruction; reopening the file then shows what was really saved. The
 * remaining tests cover what must not get lost on the way: changes made before loading or during a
 * write, values of unexpected kinds, unreadable files, failed saves, and a process killed while
 * writing.
 */
#include "settings/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <limits>

#include "common/manual_scheduler.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// Whether one logged line holds every one of `parts`.
bool loggedLineWith(const LogCapture& capture, const QStringList& parts) {
  for (const QString& line : capture.lines()) {
    // The parts may stand in any order, but they must share one line; parts spread over several
    // lines do not count.
    if (std::all_of(parts.begin(), parts.end(),
                    [&](const QString& part) { return line.contains(part); })) {
      return true;
    }
  }
  return false;
}

// Gives each test a directory and a scheduler that outlive the stores it opens. Stores are created
// by the tests themselves, so that a test can put a file in place first, or open the same file
// twice.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // A store on `path` (the test's settings.json by default), loaded.
  std::unique_ptr<SettingsStore> open(const QString& path = {}) {
    // An empty path stands for the default one, so no test can open a store on an empty path by
    // way of this helper.
    auto store = std::make_unique<SettingsStore>(path.isEmpty() ? path_ : path, scheduler_);
    waitOrThrow(store->load());
    return store;
  }

  // Replaces the whole file, since WriteOnly truncates it. The file is closed when the function
  // returns, so a store opened next sees all the bytes.
  void writeRaw(const QByteArray& bytes) {
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // A file that cannot be opened reads as empty bytes, just like an empty file. Tests that care
  // about the difference check for existence separately.
  QByteArray readRaw(const QString& path = {}) const {
    QFile file(path.isEmpty() ? path_ : path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Text that is not a JSON object gives an empty object, so a comparison with expected members
  // fails instead of crashing.
  QJsonObject readJson() const { return QJsonDocument::fromJson(readRaw()).object(); }

  QTemporaryDir dir_;
  QString path_ = dir_.filePath(QStringLiteral("settings.json"));
  ManualScheduler scheduler_;
};

TEST_F(SettingsStoreTest, EveryKindSurvivesAFlushAndReload) {
  // Mixes characters that JSON must escape, a control character, and text of two, three and four
  // UTF-8 bytes per character.
  const QString awkward =
      QStringLiteral("quote \" backslash \\ line\nfeed tab\t bell\x07 é 日本 😀");
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  {
    auto store = open();
    store->setString(QStringLiteral("text"), awkward);
    store->setString(QStringLiteral("empty text"), QString());
    store->setString(QStringLiteral("key \"with\" quotes"), QStringLiteral("v"));
    // 3 here and 3.0 under "integral real" below differ only in kind. The file has to preserve
    // that difference for the checks after the reload.
    store->setInt(QStringLiteral("whole"), 3);
    store->setInt(QStringLiteral("max"), kMax);
    store->setInt(QStringLiteral("min"), kMin);
    store->setDouble(QStringLiteral("integral real"), 3.0);
    store->setDouble(QStringLiteral("real"), 0.1);
    store->setDouble(QStringLiteral("huge real"), 1e300);
    store->setBool(QStringLiteral("flag"), false);
    store->setStringList(QStringLiteral("list"), {QStringLiteral("a"), awkward, QString()});
    store->setStringList(QStringLiteral("empty list"), {});
    // Set and removed before any write, so the key must never turn up in the file.
    store->setInt(QStringLiteral("removed"), 1);
    store->remove(QStringLiteral("removed"));
    waitOrThrow(store->flush());
    // All the changes above went out together in a single write.
    EXPECT_EQ(store->writeCount(), 1);
  }

  // A second store on the same path knows only what the file holds, so these checks cannot be met
  // from the first store's memory.
  auto reloaded = open();
  EXPECT_THAT(reloaded->getString(QStringLiteral("text")), Optional(awkward));
  EXPECT_THAT(reloaded->getString(QStringLiteral("empty text")), Optional(QString()));
  EXPECT_THAT(reloaded->getString(QStringLiteral("key \"with\" quotes")),
              Optional(QStringLiteral("v")));
  EXPECT_THAT(reloaded->getInt(QStringLiteral("whole")), Optional(3));
  EXPECT_THAT(reloaded->getInt(QStringLiteral("max")), Optional(kMax));
  EXPECT_THAT(reloaded->getInt(QStringLiteral("min")), Optional(kMin));
  EXPECT_THAT(reloaded->getDouble(QStringLiteral("integral real")), Optional(3.0));
  EXPECT_THAT(reloaded->getDouble(QStringLiteral("real")), Optional(0.1));
  EXPECT_THAT(reloaded->getDouble(QStringLiteral("huge real")), Optional(1e300));
  EXPECT_THAT(reloaded->getBool(QStringLiteral("flag")), Optional(false));
  EXPECT_THAT(reloaded->getStringList(QStringLiteral("list")),
              Optional(ElementsAre(QStringLiteral("a"), awkward, QString())));
  EXPECT_THAT(reloaded->getStringList(QStringLiteral("empty list")), Optional(QStringList()));
  EXPECT_FALSE(reloaded->contains(QStringLiteral("removed")));

  // Kinds stay apart: a real number with an integral value is not a whole number, a whole number
  // is a valid real number, and nothing else converts.
  EXPECT_EQ(reloaded->getInt(QStringLiteral("integral real")), std::nullopt);
  EXPECT_THAT(reloaded->getDouble(QStringLiteral("whole")), Optional(3.0));
  EXPECT_EQ(reloaded->getString(QStringLiteral("whole")), std::nullopt);
  EXPECT_EQ(reloaded->getBool(QStringLiteral("whole")), std::nullopt);
  EXPECT_EQ(reloaded->getString(QStringLiteral("list")), std::nullopt);
  EXPECT_EQ(reloaded->getStringList(QStringLiteral("text")), std::nullopt);
  EXPECT_EQ(reloaded->getInt(QStringLiteral("flag")), std::nullopt);
}

TEST_F(SettingsStoreTest, ABurstOfWritesIsVisibleAtOnceAndReachesTheFileInOneWrite) {
  auto store = open();
  // Makes 200 changes without moving the clock. Each is readable at once, while the file must not
  // appear yet.
  for (int i = 1; i <= 100; ++i) {
    store->setInt(QStringLiteral("counter"), i);
    store->setString(QStringLiteral("name"), QString::number(i));
    ASSERT_THAT(store->getInt(QStringLiteral("counter")), Optional(i));
  }
  ManualScheduler::drainEvents();
  EXPECT_FALSE(QFile::exists(path_));
  // The 200 changes share one timer; they do not start one each.
  EXPECT_EQ(scheduler_.pendingTimers(), 1);

  // Stops one millisecond short of the delay, then takes the last step, which pins the delay down
  // exactly.
  scheduler_.advance(SettingsStore::kWriteDelayMs - 1);
  EXPECT_FALSE(QFile::exists(path_));
  scheduler_.advance(1);
  // The timer has started the write, and the flush waits for it to finish. The count of 1 shows
  // that the flush did not add a second write.
  waitOrThrow(store->flush());
  EXPECT_EQ(store->writeCount(), 1);
  EXPECT_EQ(readJson(), (QJsonObject{{QStringLiteral("counter"), 100},
                                     {QStringLiteral("name"), QStringLiteral("100")}}));

  // Nothing pending: flushing again writes nothing.
  waitOrThrow(store->flush());
  EXPECT_EQ(store->writeCount(), 1);
}

TEST_F(SettingsStoreTest, AChangeMadeWhileAWriteIsRunningGoesOutWithTheNextWrite) {
  auto store = open();
  store->setInt(QStringLiteral("a"), 1);
  scheduler_.advance(SettingsStore::kWriteDelayMs);  // the write starts
  // Comes too late for the write already started. The flush must therefore wait for that one and
  // then write again, which makes two writes, the last holding both keys.
  store->setInt(QStringLiteral("b"), 2);
  waitOrThrow(store->flush());
  EXPECT_EQ(store->writeCount(), 2);
  EXPECT_EQ(readJson(), (QJsonObject{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}));
}

TEST_F(SettingsStoreTest, PendingChangesAreWrittenWhenTheStoreIsDestroyedWithoutFlush) {
  // The temporary store is destroyed at the end of this statement, before the next line opens the
  // file again. No timer has fired and nothing was flushed, so the value can only have been
  // written by the destruction.
  open()->setString(QStringLiteral("k"), QStringLiteral("v"));
  EXPECT_THAT(open()->getString(QStringLiteral("k")), Optional(QStringLiteral("v")));
}

TEST_F(SettingsStoreTest, AChangeBeforeLoadIsKeptWithoutLosingTheFile) {
  writeRaw(R"({"old": 1, "shared": "from file"})");
  {
    // Built directly, because open() would load the file at once and leave no time before loading.
    SettingsStore store(path_, scheduler_);
    store.setString(QStringLiteral("shared"), QStringLiteral("early"));
    waitOrThrow(store.flush());  // not loaded yet: must not replace the file
    EXPECT_EQ(readJson().value(QStringLiteral("old")), 1);
    waitOrThrow(store.load());
    // Loading merges: "old" comes from the file, while for "shared" the change made earlier wins
    // over the file's value.
    EXPECT_THAT(store.getInt(QStringLiteral("old")), Optional(1));
    EXPECT_THAT(store.getString(QStringLiteral("shared")), Optional(QStringLiteral("early")));
  }
  // The store went out of scope with the early change still unsaved, so its destruction wrote the
  // merged values.
  EXPECT_EQ(readJson(), (QJsonObject{{QStringLiteral("old"), 1},
                                     {QStringLiteral("shared"), QStringLiteral("early")}}));
}

TEST_F(SettingsStoreTest, HandWrittenValuesOfAnotherKindReadAsAbsentAndSurviveARewrite) {
  writeRaw(R"({
    "text": "60",
    "real": 3.0,
    "exponent": 1e3,
    "whole": 3,
    "too big": 9223372036854775808,
    "mixed list": ["a", 1],
    "object": {"values": {"a": "b"}},
    "nothing": null
  })");
  auto store = open();
  EXPECT_EQ(store->getInt(QStringLiteral("text")), std::nullopt);
  // 3.0 is written with a fraction and so is a real number, although its value is whole. Reading
  // it as a whole number gives nothing rather than 3.
  EXPECT_EQ(store->getInt(QStringLiteral("real")), std::nullopt);
  EXPECT_THAT(store->getDouble(QStringLiteral("real")), Optional(3.0));
  EXPECT_EQ(store->getInt(QStringLiteral("exponent")), std::nullopt);
  EXPECT_THAT(store->getDouble(QStringLiteral("exponent")), Optional(1000.0));
  EXPECT_THAT(store->getInt(QStringLiteral("whole")), Optional(3));
  // One more than the largest qint64, so it is kept as a real number and does not wrap around.
  EXPECT_EQ(store->getInt(QStringLiteral("too big")), std::nullopt);
  EXPECT_EQ(store->getStringList(QStringLiteral("mixed list")), std::nullopt);
  EXPECT_EQ(store->getString(QStringLiteral("object")), std::nullopt);
  // A null counts as present although no typed getter returns it, so contains() and a getter can
  // disagree.
  EXPECT_TRUE(store->contains(QStringLiteral("nothing")));
  EXPECT_EQ(store->getString(QStringLiteral("nothing")), std::nullopt);

  // Without a change the flush would write nothing. This one forces the whole file to be written
  // again, including the values that no getter could read.
  store->setBool(QStringLiteral("new"), true);
  waitOrThrow(store->flush());
  const QJsonObject written = readJson();
  EXPECT_EQ(written.value(QStringLiteral("mixed list")), (QJsonArray{QStringLiteral("a"), 1}));
  EXPECT_EQ(written.value(QStringLiteral("object")),
            (QJsonObject{{QStringLiteral("values"),
                          QJsonObject{{QStringLiteral("a"), QStringLiteral("b")}}}}));
  EXPECT_TRUE(written.value(QStringLiteral("nothing")).isNull());
  EXPECT_EQ(written.value(QStringLiteral("new")), true);
  // Kinds survive the rewrite too.
  auto reloaded = open();
  EXPECT_EQ(reloaded->getInt(QStringLiteral("real")), std::nullopt);
  EXPECT_THAT(reloaded->getInt(QStringLiteral("whole")), Optional(3));
}

TEST_F(SettingsStoreTest, AFileThatIsNotAJsonObjectIsKeptAsideAndDefaultsAreUsed) {
  // The kept file's name is the old name plus ".corrupt-" and three groups of eight, six and three
  // digits.
  const QRegularExpression keptName(
      QStringLiteral(R"(^settings\.json\.corrupt-\d{8}-\d{6}-\d{3}$)"));
  // An object cut off after a comma, valid JSON that is an array, two raw bytes, and an empty
  // file. The raw bytes need their length given, since they begin with a zero byte that would
  // otherwise end the text.
  for (const QByteArray& bad :
       {QByteArray(R"({"setting_contest_id": "CQ-WPX",)"), QByteArray(R"(["setting_contest_id"])"),
        QByteArray("\x00\xff", 2), QByteArray()}) {
    SCOPED_TRACE(bad.toStdString());
    writeRaw(bad);
    LogCapture capture;
    auto store = open();
    EXPECT_FALSE(store->contains(QStringLiteral("setting_contest_id")));

    const QStringList kept = QDir(dir_.path()).entryList(QDir::Files);
    // Exactly one file means that the bad one was moved away, not copied; settings.json is gone
    // until the next save.
    ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
    EXPECT_TRUE(keptName.match(kept[0]).hasMatch()) << kept[0].toStdString();
    const QString keptPath = dir_.filePath(kept[0]);
    EXPECT_EQ(readRaw(keptPath), bad);
    EXPECT_TRUE(loggedLineWith(capture, {QStringLiteral("WARN"), QStringLiteral(" settings "),
                                         u'"' + path_ + u'"', u'"' + keptPath + u'"'}))
        << capture.lines().join(u'\n').toStdString();

    // The next save writes a fresh file and leaves the kept one alone.
    store->setInt(QStringLiteral("fresh"), 1);
    waitOrThrow(store->flush());
    EXPECT_EQ(readJson(), (QJsonObject{{QStringLiteral("fresh"), 1}}));
    EXPECT_EQ(readRaw(keptPath), bad);
    // Closes this round's store before the next bad file is put in place. The kept file is removed
    // as well, or the next round would count two files.
    store.reset();
    QFile::remove(keptPath);
  }
}

TEST_F(SettingsStoreTest, AFailedWriteWarnsKeepsTheValueAndIsRetriedByFlush) {
  // A directory that cannot be created, even by root: its parent is a file.
  const QString blocker = dir_.filePath(QStringLiteral("blocker"));
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString path = blocker + QStringLiteral("/settings.json");
  LogCapture capture;
  auto store = open(path);
  // Said at the start, naming the folder; not said again by the failing save.
  ASSERT_TRUE(store->loadWarning().has_value());
  EXPECT_EQ(*store->loadWarning(),
            QStringLiteral("Settings cannot be saved: the folder %1 cannot be written. Changes "
                           "are kept only until the program ends.")
                .arg(QDir::toNativeSeparators(blocker)));
  // Connected after loading, so it counts announcements made by saves. The folder was already
  // reported through loadWarning().
  QSignalSpy saveFailures(store.get(), &SettingsStore::saveFailed);
  store->setInt(QStringLiteral("k"), 7);
  waitOrThrow(store->flush());
  // Only writes that succeed are counted.
  EXPECT_EQ(store->writeCount(), 0);
  EXPECT_EQ(saveFailures.size(), 0);
  EXPECT_THAT(store->getInt(QStringLiteral("k")), Optional(7));
  EXPECT_TRUE(loggedLineWith(
      capture,
      {QStringLiteral("WARN"), QStringLiteral("could not save settings"), u'"' + path + u'"'}))
      << capture.lines().join(u'\n').toStdString();

  ASSERT_TRUE(QFile::remove(blocker));
  // No setting has changed since the failure, so this write happens only because the failed value
  // is still waiting to be saved. It also creates the missing folder.
  waitOrThrow(store->flush());
  EXPECT_EQ(store->writeCount(), 1);
  EXPECT_THAT(open(path)->getInt(QStringLiteral("k")), Optional(7));
}

TEST_F(SettingsStoreTest, AFolderThatStopsTakingWritesIsSaidOnceForEachSpellOfFailures) {
  auto store = open();
  // The folder is still writable at this point, so loading has nothing to warn about.
  EXPECT_FALSE(store->loadWarning().has_value());
  QSignalSpy saveFailures(store.get(), &SettingsStore::saveFailed);
  // The file's place taken by a folder: every atomic replace of it fails.
  ASSERT_TRUE(QDir().mkpath(path_));
  for (int i = 0; i < 2; ++i) {
    store->setInt(QStringLiteral("k"), i);
    waitOrThrow(store->flush());
  }
  // Two saves failed, but the second belongs to the same spell and stays quiet.
  ASSERT_EQ(saveFailures.size(), 1);
  EXPECT_TRUE(saveFailures[0][0].toString().startsWith(QStringLiteral("Settings cannot be saved")));

  // A successful save ends the spell. The next failure starts a new one and is announced again,
  // which brings the total to 2.
  ASSERT_TRUE(QDir(path_).removeRecursively());
  store->setInt(QStringLiteral("k"), 5);
  waitOrThrow(store->flush());
  EXPECT_EQ(store->writeCount(), 1);
  ASSERT_TRUE(QFile::remove(path_));
  ASSERT_TRUE(QDir().mkpath(path_));
  store->setInt(QStringLiteral("k"), 6);
  waitOrThrow(store->flush());
  EXPECT_EQ(saveFailures.size(), 2);
  ASSERT_TRUE(QDir(path_).removeRecursively());
}

TEST_F(SettingsStoreTest, NonFiniteRealNumbersAreRefused) {
  LogCapture capture;
  auto store = open();
  // A valid value goes in first, so a refused one can be seen to leave it untouched instead of
  // removing it.
  store->setDouble(QStringLiteral("r"), 1.5);
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    store->setDouble(QStringLiteral("r"), bad);
    EXPECT_THAT(store->getDouble(QStringLiteral("r")), Optional(1.5));
  }
  EXPECT_TRUE(
      loggedLineWith(capture, {QStringLiteral("WARN"), QStringLiteral("not a finite number")}));
}

// A process killed while it writes the settings file must leave the previous file whole. The child
// writes through the store's own persistence call with a file size limit far below the new
// content, so the kernel kills it (SIGXFSZ) in the middle of the write, every time.
TEST_F(SettingsStoreTest, AProcessKilledInTheMiddleOfAWriteLeavesTheOldFileWhole) {
  {
    auto store = open();
    store->setString(QStringLiteral("setting_contest_id"), QStringLiteral("CQ-WW"));
    waitOrThrow(store->flush());
  }
  const QByteArray before = readRaw();
  ASSERT_FALSE(before.isEmpty());

  // 64 KiB against a padding of 1 MiB: the child is bound to hit the limit long before the content
  // is complete.
  constexpr rlim_t kSizeLimit = 64 * 1024;
  SettingValues huge{{QStringLiteral("setting_contest_id"), QStringLiteral("CQ-WPX")},
                     {QStringLiteral("padding"), QString(1024 * 1024, u'x')}};
  const QByteArray bytes = SettingsFile::encode(huge);
  ASSERT_GT(bytes.size(), qsizetype(kSizeLimit));

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Keeps the killed child from leaving a core file behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const rlimit size{kSizeLimit, kSizeLimit};
    setrlimit(RLIMIT_FSIZE, &size);
    // The child inherits the signal setup of the test process. If SIGXFSZ were ignored or blocked
    // there, the write would fail with an error instead of killing the child, and nothing would be
    // interrupted. So the default action is restored and the signal unblocked.
    signal(SIGXFSZ, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    SettingsFile::write(path_, bytes);
    // Ends the child without running destructors or exit handlers. A normal return would go on
    // running tests in a second process, and its copy of dir_ would delete the directory the
    // parent still uses.
    _exit(0);  // only reached when the write was not cut short
  }

  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running, so the loop checks every 10
  // ms. Once the child has ended, the call reaps it and fills in status.
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 1000) {  // 10 s: the child hangs
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the writing child did not finish";
    }
    QThread::msleep(10);
  }
  // Guards against a test that proves nothing: had the child finished its write or exited by
  // itself, the comparison below would say nothing about interruption.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the write was not interrupted";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

  const QByteArray after = readRaw();
  EXPECT_TRUE(after == before) << "the old file was damaged: " << after.size()
                               << " bytes instead of " << before.size();
  // Beyond equal bytes, the old file must still load and give the old contest, not the CQ-WPX the
  // child was writing.
  EXPECT_THAT(open()->getString(QStringLiteral("setting_contest_id")),
              Optional(QStringLiteral("CQ-WW")));
}

TEST(SettingsStoreLocationTest, TheProgramsFileIsInItsConfigDirectory) {
  // Needs XDG_CONFIG_HOME to be set. An unset variable reads as empty here, and the expected path
  // would then start at the root directory.
  EXPECT_EQ(SettingsStore::defaultFilePath(), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                                                  QStringLiteral("/voxpile/settings.json"));
  // The default store is only asked for its path; it is not loaded or changed.
  EXPECT_EQ(SettingsStore::createDefault()->filePath(), SettingsStore::defaultFilePath());
}

}  // namespace
}  // namespace voxpile
