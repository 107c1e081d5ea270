// The real program, started as a process on the offscreen platform with its own home directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "db/sqlite.h"
#include "support/exported_session.h"

namespace {

using namespace Qt::StringLiterals;
using ::testing::HasSubstr;

// GoogleTest builds a new fixture for each test, so each one begins with an empty home. A test may
// call start() again once the earlier process has ended; both runs then share that home.
class ProgramTest : public ::testing::Test {
 protected:
  QString program() const { return QCoreApplication::applicationDirPath() + u"/voxpile"_s; }

  // Points home, the XDG directories and the temporary directory into home_, so a run neither
  // reads nor changes the files of the user running the tests. The ASSERT at the end leaves only
  // this helper: after a failed start the test goes on and fails at its next wait.
  void start(const QStringList& arguments, const QList<std::pair<QString, QString>>& env) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* sub : {"home", "config", "data", "cache", "tmp"}) {
      QDir().mkpath(home_.path() + u'/' + QLatin1String(sub));
    }
    environment.insert(u"HOME"_s, home_.path() + u"/home"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home_.path() + u"/config"_s);
    environment.insert(u"XDG_DATA_HOME"_s, home_.path() + u"/data"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home_.path() + u"/cache"_s);
    environment.insert(u"TMPDIR"_s, home_.path() + u"/tmp"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"SDL_AUDIODRIVER"_s, u"dummy"_s);
    // Inserted last, so a test can replace a default set above, as the console test does with
    // QT_QPA_PLATFORM.
    for (const auto& [key, value] : env) environment.insert(key, value);
    process_.setProcessEnvironment(environment);
    process_.start(program(), arguments);
    ASSERT_TRUE(process_.waitForStarted(10000));
    // Starts once the process is known to run, so elapsed() leaves out the time spent launching
    // it.
    clock_.start();
  }

  // False on a timeout, but also when the process was already seen to end, since waitForFinished()
  // then has nothing left to wait for. Call it while the program is still running.
  bool waitForEnd(int ms = 60000) { return process_.waitForFinished(ms); }

  // Waits until the log file holds `text`; the program writes its log out every two seconds.
  bool waitForLog(const QString& text, int ms = 60000) {
    QElapsedTimer waited;
    waited.start();
    // The log is read before the state is looked at, so text already there counts even if the
    // program has ended.
    while (!logText().contains(text)) {
      if (waited.hasExpired(ms) || process_.state() == QProcess::NotRunning) return false;
      // Serves as a 100 ms pause that is cut short when the program ends.
      process_.waitForFinished(100);
    }
    return true;
  }
  // On Linux the main thread's id equals the process id, so tgkill(pid, pid) reaches exactly that
  // thread, while kill() lets the kernel pick any thread that doesn't block the signal.
  void sendSignal(int signal, bool toMainThread = false) {
    const pid_t pid = pid_t(process_.processId());
    ASSERT_EQ(toMainThread ? ::tgkill(pid, pid, signal) : ::kill(pid, signal), 0);
  }

  // Empty when the log is missing or can't be read. A check that some text is absent would pass on
  // that, so the tests pair such checks with one that needs a written log.
  QString logText() const {
    QDirIterator it(home_.path() + u"/data"_s, {u"latest.log"_s}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (!it.hasNext()) return {};
    QFile file(it.next());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // Declared before process_ and so destroyed after it: QProcess kills a program that is still
  // running in its destructor, and only then is the directory removed.
  QTemporaryDir home_;
  QProcess process_;
  QElapsedTimer clock_;
};

TEST_F(ProgramTest, VersionAndHelpAnswerOnTheConsoleWithoutAWindow) {
  // Qt aborts when it can't load its platform plugin, so an exit code of 0 under this name shows
  // that the answer came without a GUI application being set up.
  start({u"--version"_s}, {{u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s}});
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(process_.exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(process_.readAllStandardOutput()).startsWith(u"voxpile 0."_s));

  start({u"--help"_s}, {{u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s}});
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(process_.exitCode(), 0);
  const std::string help = process_.readAllStandardOutput().toStdString();
  EXPECT_THAT(help, HasSubstr("Usage: voxpile"));
  EXPECT_THAT(help, HasSubstr("--version"));
}

TEST_F(ProgramTest, ClosingTheWindowByTheTestHookExitsNormallyWithTheLogFlushed) {
  start({}, {{u"VOXPILE_TEST_CLOSE_WINDOW_AFTER"_s, u"2"_s}});
  ASSERT_TRUE(waitForEnd());
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 0);
  const QString log = logText();
  // Also stops the test on an empty log, before first() and last() are used on the lines.
  ASSERT_TRUE(log.endsWith(u'\n'));
  const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(lines.first().startsWith(u"# app=voxpile version="_s));
  EXPECT_THAT(log.toStdString(), HasSubstr("msg=\"BOOT 10 callsign_loaded ok\""));
  EXPECT_THAT(log.toStdString(), HasSubstr("msg=\"application ready\""));
  EXPECT_THAT(log.toStdString(), HasSubstr("msg=\"closing window by test hook\""));
  // The last lines written before the log was closed are the exit's own.
  EXPECT_THAT(lines.last().toStdString(), HasSubstr("msg=\"exit requested\""));
  EXPECT_THAT(log.toStdString(), ::testing::Not(HasSubstr("exit fallback fired")));
}

TEST_F(ProgramTest, WithTheExitHangTheForcedExitEndsTheProcessAboutFiveSecondsAfterTheClose) {
  start({}, {{u"VOXPILE_TEST_CLOSE_WINDOW_AFTER"_s, u"2"_s}, {u"VOXPILE_TEST_EXIT_HANG"_s, u"1"_s}});
  ASSERT_TRUE(waitForEnd());
  // Ended by its own SIGTERM: at least the 2 s of the hook and the 5 s of the fallback.
  EXPECT_EQ(process_.exitStatus(), QProcess::CrashExit);
  // 2000 ms for the hook plus 5000 ms for the fallback; start-up time can only add to this. The
  // upper bound is the 60 s of waitForEnd().
  EXPECT_GE(clock_.elapsed(), 7000);
  const QString log = logText();
  EXPECT_THAT(log.toStdString(), HasSubstr("msg=\"exit fallback fired\""));
  EXPECT_THAT(log.toStdString(), ::testing::Not(HasSubstr("exit requested")));
}

TEST_F(ProgramTest, SigtermIsAnExitRequestThatEndsTheProgramNormallyWithTheLogWrittenOut) {
  start({}, {});
  // The signal goes out only after start-up has got as far as showing the screen.
  ASSERT_TRUE(waitForLog(u"msg=\"training screen shown\""_s));
  sendSignal(SIGTERM);
  // Well within the forced exit, which would end it by SIGTERM after 5 s.
  ASSERT_TRUE(waitForEnd(15000));
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 0);
  const QString log = logText();
  const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_THAT(lines.last().toStdString(),
              ::testing::EndsWith("INFO  exit      msg=\"exit requested\" signal=\"SIGTERM\""));
  EXPECT_THAT(log.toStdString(), ::testing::Not(HasSubstr("exit fallback fired")));
}

TEST_F(ProgramTest, SigtermDuringASessionStopsItAndKeepsItsReviewAndEventLog) {
  // A ten-minute session, so that only the signal ends it.
  const QString config = home_.path() + u"/config/voxpile/voxpile"_s;
  // The settings have to be in place before start(), or the session would run with its default
  // length.
  ASSERT_TRUE(QDir().mkpath(config));
  QFile settingsOut(config + u"/settings.json"_s);
  ASSERT_TRUE(settingsOut.open(QIODevice::WriteOnly));
  settingsOut.write(R"({"setting_contest_duration": 10})");
  settingsOut.close();
  start({}, {{u"VOXPILE_TEST_START_TRAINING"_s, u"1"_s}});
  ASSERT_TRUE(waitForLog(u"msg=\"Answer served\""_s));
  const QString log = logText();
  const qsizetype at = log.indexOf(u"msg=\"Training started\" runId=\""_s);
  ASSERT_GE(at, 0);
  // The search for the quote begins at runId=, past the quotes around the message: runId="ab12"
  // yields ab12.
  const qsizetype idStart = log.indexOf(u'"', log.indexOf(u"runId="_s, at)) + 1;
  const QString runId = log.mid(idStart, log.indexOf(u'"', idStart) - idStart);
  sendSignal(SIGTERM);
  ASSERT_TRUE(waitForEnd(15000));
  EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process_.exitCode(), 0);
  const std::string written = logText().toStdString();
  EXPECT_THAT(written, HasSubstr("msg=\"exit requested\" signal=\"SIGTERM\""));
  EXPECT_THAT(written, HasSubstr("reason=\"stopped\""));

  QDirIterator settings(home_.path() + u"/config"_s, {u"settings.json"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
  ASSERT_TRUE(settings.hasNext());
  QFile settingsFile(settings.next());
  ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
  // The file written above held only the duration, so the run id can have come only from the
  // program saving the review.
  EXPECT_TRUE(settingsFile.readAll().contains(runId.toUtf8())) << "no review of " << runId.toStdString();
  QDirIterator database(home_.path() + u"/data"_s, {u"voxpile_database.sqlite"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
  ASSERT_TRUE(database.hasNext());
  auto connection = voxpile::sqlite::Connection::open(database.next(), false);
  voxpile::sqlite::Statement events = connection.prepare(
      u"SELECT COUNT(*) FROM event_log_table WHERE run_id = ?1"_s);
  events.bind(1, runId);
  // COUNT(*) gives one row even when nothing matches, so the number itself is checked next.
  ASSERT_TRUE(events.step());
  EXPECT_GE(events.columnInt(0), 1);
  voxpile::sqlite::Statement run =
      connection.prepare(u"SELECT end_reason FROM run_table WHERE run_id = ?1"_s);
  run.bind(1, runId);
  ASSERT_TRUE(run.step());
  EXPECT_EQ(run.columnText(0), u"stopped"_s);
}

TEST_F(ProgramTest, ASecondSignalWhileTheExitRunsEndsTheProgramAtOnceBySignal) {
  // The exit never finishes its clean-up, so only the second signal or the forced exit can end
  // the program; the forced exit would end it by SIGTERM.
  start({}, {{u"VOXPILE_TEST_EXIT_HANG"_s, u"1"_s}});
  ASSERT_TRUE(waitForLog(u"msg=\"training screen shown\""_s));
  // Both to the main thread, which takes SIGHUP before SIGINT even when both are pending together;
  // sent to the process, two threads could take them at the same time in either order.
  sendSignal(SIGHUP, /*toMainThread=*/true);
  // Pending standard signals are delivered lowest number first: SIGHUP is 1 and SIGINT 2. The
  // first asks for the exit, the second must cut it short.
  sendSignal(SIGINT, /*toMainThread=*/true);
  ASSERT_TRUE(waitForEnd(15000));
  EXPECT_EQ(process_.exitStatus(), QProcess::CrashExit);
  // For a process ended by a signal, QProcess gives the signal's number here, which tells SIGINT
  // from the SIGTERM of the forced exit.
  EXPECT_EQ(process_.exitCode(), SIGINT);
}

// The executable's --verify on a file exported from a session worked through the engine here: no
// window (the platform is one that does not exist), the outcome on the console, the exit status.
TEST_F(ProgramTest, VerifyChecksAnExportedSessionFileWithoutAWindow) {
  const voxpile::WorkedSession worked = voxpile::workAndExport(
      {.durationMinutes = 5}, {voxpile::ScriptedOperator::Mistake::WrongCallCharacter}, 3);
  const QString path = home_.filePath(u"worked.voxsession"_s);
  const auto verify = [&](const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    start({u"--verify"_s, path}, {{u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s}});
    EXPECT_TRUE(waitForEnd());
    return std::pair{process_.exitCode(), QString::fromUtf8(process_.readAllStandardOutput() +
                                                            process_.readAllStandardError())};
  };

  const auto [honestStatus, honestText] = verify(worked.bytes);
  EXPECT_EQ(honestStatus, 0) << honestText.toStdString();
  EXPECT_THAT(honestText.toStdString(), HasSubstr("\nverified\n"));
  EXPECT_THAT(honestText.toStdString(),
              HasSubstr(u"score %1"_s.arg(worked.file.review.score()).toStdString()));

  QByteArray edited = worked.bytes;
  const QByteArray call = worked.file.contacts[0].callsign.toUtf8();
  edited.replace("\"call\": \"" + call + "\"",
                 "\"call\": \"" + worked.file.contacts[0].callsignCorrect.toUtf8() + "\"");
  ASSERT_NE(edited, worked.bytes);
  const auto [editedStatus, editedText] = verify(edited);
  EXPECT_EQ(editedStatus, 1) << editedText.toStdString();
  EXPECT_THAT(editedText.toStdString(), HasSubstr("the file was changed after export"));

  const auto [unreadableStatus, unreadableText] = verify(worked.bytes.left(100));
  EXPECT_EQ(unreadableStatus, 2) << unreadableText.toStdString();
  EXPECT_THAT(unreadableText.toStdString(), HasSubstr("cut short"));
  // Nothing of the program's windowed start: no log file was begun.
  EXPECT_TRUE(logText().isEmpty());
}

}  // namespace
