/*
 * Starts the application root with the fixture's options and judges it from outside, by its log
 * messages, window-controller calls, toasts, pages and files on disk. A test adjusts the options,
 * builds MainApp, calls start() and turns the event loop until the awaited state is reached.
 * Delays such as a toast's lifetime or the closing hook pass when the test advances the scheduler,
 * so their limits can be checked to the millisecond. The exit tests count quit and forced-exit
 * calls instead of letting the process end.
 */
#include "app/main_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroTimer>

#include "app/bootstrap_logging.h"
#include "app_test_support.h"
#include "db/sqlite.h"
#include "logging/boot_trace.h"
#include "logging/log_file_writer.h"
#include "support/log_capture.h"
#include "support/wait.h"
#include "training/session_history.h"
#include "ui/frame/home_page.h"
#include "ui/frame/main_page.h"
#include "ui/frame/startup_failure.h"
#include "ui/training/key_tips.h"
#include "ui/training/qso_operation_area.h"
#include "ui/training/qso_record_table.h"
#include "ui/training/qso_speed_area.h"
#include "ui/training/time_and_score_area.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using apptest::RootFixture;
using apptest::spinUntil;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Skips three space-separated fields and takes the text between the quotes after msg=, so `a b c
// msg="x y" k=1` gives `x y`. Lines of another form, such as the "# app=" header, are dropped.
// Positions in the result therefore compare the order of messages, not line numbers in the file.
QStringList messagesOf(const QStringList& lines) {
  static const QRegularExpression msg(uR"re(^\S+ \S+\s+\S+\s*msg="([^"]*)")re"_s);
  QStringList out;
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = msg.match(line);
    if (match.hasMatch()) out.append(match.captured(1));
  }
  return out;
}

QStringList readLines(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives an empty list, which then fails the caller's checks on the
  // messages it expects.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class MainAppTest : public ::testing::Test, protected RootFixture {
 protected:
  // The boot trace is shared by the whole process and numbers its steps. Without the reset, a test
  // that expects "BOOT 01" would depend on the tests run before it.
  void SetUp() override { BootTrace::instance().resetForTesting(); }
  void TearDown() override { BootTrace::instance().resetForTesting(); }

  // Waits for the started app to be ready and for its one start-up toast, a warning; null (with
  // the failure reported) when that is not what came.
  const Toast* onlyStartupWarning(MainApp& app) {
    if (!waitForOutcome(app) || !std::holds_alternative<StartupReady>(app.cubit().state())) {
      ADD_FAILURE() << "start-up did not end ready";
      return nullptr;
    }
    if (!spinUntil([&app] { return !app.frame().toasts().toasts().isEmpty(); })) {
      ADD_FAILURE() << "no toast came";
      return nullptr;
    }
    // The toast belongs to the frame, so callers read the pointer while the app lives and before
    // the toast closes.
    const QList<Toast*> toasts = app.frame().toasts().toasts();
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first()->kind(), ToastKind::Warning);
    return toasts.first();
  }

  void exitMidSessionStoresTheSession(MainAppOptions o, const std::function<void()>& requestExit,
                                      const QString& exitLine);
};

TEST_F(MainAppTest, UnreadableSettingsAreSaidInWordsNamingTheFileKeptAside) {
  // Cut off mid-way, as after a full disk or a crash of something else.
  const QString path = dir.path() + u"/config/settings.json"_s;
  QDir().mkpath(dir.path() + u"/config"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The text stops inside a string value, so the file is not valid JSON.
  file.write(R"({"setting_station_callsign": "W1A)");
  file.close();
  MainApp app(options());
  app.start();
  window.show();
  const Toast* toast = onlyStartupWarning(app);
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->title(), u"Settings"_s);
  const std::string said = toast->description().toStdString();
  EXPECT_THAT(said, HasSubstr("Your settings could not be read"));
  // The suffix of the kept file varies, hence the pattern. The toast must then name exactly the
  // file found on disk.
  const QStringList kept =
      QDir(dir.path() + u"/config"_s).entryList({u"settings.json.corrupt-*"_s});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_THAT(said, HasSubstr(kept.first().toStdString()));
}

TEST_F(MainAppTest, ANormalStartLogsBootStepsOneToTenThenApplicationReadyAndShowsTheWindow) {
  // Keeps the log that was in place, so that it can be put back once the file has been written.
  auto previous = replaceLog(AppLogger::consoleOnly());
  const QString logDir = dir.path() + u"/log"_s;
  MainAppOptions o = options();
  // This has to come before the app is built, because it accounts for the first four boot steps.
  // Without it soloud_init is number 01 instead of 05, as the test with audio disabled shows.
  o.logSession = waitOrThrow(bootstrapLogging(scheduler, {logDir}));
  MainApp app(std::move(o));
  app.start();
  ASSERT_TRUE(waitForOutcome(app));
  ASSERT_TRUE(std::holds_alternative<StartupReady>(app.cubit().state()));
  EXPECT_FALSE(std::get<StartupReady>(app.cubit().state()).deps.warning.has_value());
  // Lines may still be waiting to be written, so the flush must come before the log is swapped
  // back and the file is read.
  QCoro::waitFor(log().flush());
  replaceLog(std::move(previous));

  const QStringList messages = messagesOf(readLines(logDir + u"/latest.log"_s));
  const QStringList names = {u"log_ready"_s,        u"platform"_s,    u"runtime_env_probe"_s,
                             u"storage_probe"_s,    u"soloud_init"_s, u"prefs_ready"_s,
                             u"worker_pool_init"_s, u"db_ready"_s,    u"dxcc_loaded"_s,
                             u"callsign_loaded"_s,  u"sessions_recovered"_s};
  // indexOf gives -1 for a missing message, and -1 is not greater than -1, so a missing first step
  // fails as well.
  qsizetype previousStart = -1;
  for (int i = 0; i < names.size(); ++i) {
    // The number is padded to two digits: index 0 gives "BOOT 01 log_ready" and index 10 gives
    // "BOOT 11 sessions_recovered".
    const QString label = u"BOOT %1 %2"_s.arg(i + 1, 2, 10, QLatin1Char('0')).arg(names[i]);
    const qsizetype start = messages.indexOf(label + u" start"_s);
    ASSERT_GT(start, previousStart) << label.toStdString();
    // Starts must follow the order of the list, but an end need only come after its own start,
    // since steps may overlap.
    EXPECT_GT(messages.indexOf(label + u" ok"_s), start) << label.toStdString();
    previousStart = start;
  }
  const qsizetype ready = messages.indexOf(u"application ready"_s);
  EXPECT_GT(ready, messages.indexOf(u"BOOT 11 sessions_recovered ok"_s));
  EXPECT_GT(ready, messages.indexOf(u"BOOT 05 soloud_init ok"_s));
  EXPECT_TRUE(messages.contains(u"SoLoud initialized"_s));

  // The window appears once the loop has turned with the frame in place: sized, centred, shown.
  ASSERT_TRUE(spinUntil([this] { return controller.calls.contains(u"focus"_s); }));
  // The whole sequence is compared, so an extra, missing or reordered call fails. Size, position
  // and limits are set before the window is shown.
  EXPECT_THAT(controller.calls,
              ElementsAre(u"initialize"_s, u"size 1280x720"_s, u"center"_s, u"resizable"_s,
                          u"minimum 1024x650"_s, u"opacity 1"_s, u"show"_s, u"focus"_s));
  EXPECT_EQ(window.size(), QSize(1280, 720));
  EXPECT_EQ(window.minimumSize(), QSize(1024, 650));
  EXPECT_EQ(app.frame().currentPage(), app.frame().homePage());
  EXPECT_TRUE(app.services().audioEngine->isInitialized());
  EXPECT_GT(app.services().callsignLoader->callsigns().size(), 1000);
  // W1AW is in the USA, DXCC entity 291.
  EXPECT_EQ(app.services().dxccManager->findCallsignDxccId(u"W1AW"), 291);
  ASSERT_TRUE(spinUntil([&app] { return app.frame().homePage()->isVisible(); }));
  // Gives a late toast the chance to appear before the test states that there is none.
  QCoreApplication::processEvents();
  EXPECT_TRUE(app.frame().toasts().toasts().isEmpty());
}

TEST_F(MainAppTest, StepsThatDoNotNeedEachOtherRunSideBySide) {
  LogCapture capture;
  MainAppOptions o = options();
  // The database is ready only once the callsign pool is in: taken one after another, the steps
  // would never end.
  DatabaseLocator locator(o.databaseRoots, &documentsPath);
  // The loader exists only once MainApp is built, so the pointer starts null and is filled in
  // before start(). The lambda holds it and the locator by reference; both are declared before the
  // app and so outlive it.
  const CallsignLoader* pool = nullptr;
  o.prepareDatabase = [&locator, &pool]() -> QCoro::Task<DatabaseBootstrap> {
    while (pool == nullptr || pool->callsigns().isEmpty()) co_await QCoro::sleepFor(5ms);
    QCoro::Task<DatabaseBootstrap> ready = locator.ensureDatabaseReady();
    co_return co_await std::move(ready);
  };
  MainApp app(std::move(o));
  pool = app.services().callsignLoader.get();
  app.start();
  ASSERT_TRUE(waitForOutcome(app));
  ASSERT_TRUE(std::holds_alternative<StartupReady>(app.cubit().state()));
  QCoro::waitFor(log().flush());
  const QStringList messages = messagesOf(capture.lines());
  // Where "BOOT nn <step>" is logged (the numbers start where this test's log starts).
  const auto at = [&messages](const QString& step) {
    return messages.indexOf(QRegularExpression(u"^BOOT \\d\\d "_s + step + u"$"_s));
  };
  // Without this check a missing message, at -1, would pass the comparison below as being early.
  ASSERT_GE(at(u"callsign_loaded ok"_s), 0);
  EXPECT_LT(at(u"callsign_loaded ok"_s), at(u"db_ready ok"_s));
  // Together with the line above, this shows the overlap: the database step starts before the
  // callsign step and ends after it.
  EXPECT_LT(at(u"db_ready start"_s), at(u"callsign_loaded start"_s));
  ASSERT_GE(at(u"dxcc_loaded ok"_s), 0);
  // The recovery of sessions does depend on another step: it may not start until the DXCC data is
  // in.
  EXPECT_LT(at(u"dxcc_loaded ok"_s), at(u"sessions_recovered start"_s));
  // The training screen, built part by part meanwhile, is whole once shown.
  HomePage* home = app.frame().homePage();
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(spinUntil([&app, home] { return app.frame().currentPage() == home; }));
  EXPECT_NE(home->mainSettings(), nullptr);
  EXPECT_NE(home->reviewOverlay(), nullptr);
  // The interface font was read beside the steps and is in place before the training screen.
  EXPECT_EQ(theme::monospaceFamily(), u"Iosevka"_s);
  EXPECT_LT(messages.indexOf(u"fonts loaded"_s), messages.indexOf(u"application ready"_s));
}

TEST_F(MainAppTest, TheTrainingScreenHoldsItsPanelsAndRunReportsMissingSettingsAsAToast) {
  MainApp app(options());
  app.start();
  window.show();
  ASSERT_TRUE(waitForOutcome(app));
  ASSERT_TRUE(std::holds_alternative<StartupReady>(app.cubit().state()));
  MainPage& page = *app.frame().homePage()->mainPage();
  // Searching inside the area, not the whole page, proves that the panel sits in its own place.
  EXPECT_NE(page.area(MainPageArea::QsoLog)->findChild<QsoRecordTable*>(), nullptr);
  EXPECT_NE(page.area(MainPageArea::TimeAndScore)->findChild<TimeAndScoreArea*>(), nullptr);
  auto* operation = page.area(MainPageArea::QsoOperation)->findChild<QsoOperationArea*>();
  auto* speed = page.area(MainPageArea::QsoSpeed)->findChild<QsoSpeedArea*>();
  ASSERT_NE(operation, nullptr);
  ASSERT_NE(speed, nullptr);

  // No station callsign is stored yet: RUN says so in an error toast and starts nothing.
  QTest::mouseClick(&speed->runButton(), Qt::LeftButton);
  // The toast need not be there when the click returns, so the loop is turned until it comes.
  ASSERT_TRUE(spinUntil([&app] { return !app.frame().toasts().toasts().isEmpty(); }));
  EXPECT_EQ(app.frame().toasts().toasts().front()->kind(), ToastKind::Error);
  EXPECT_EQ(app.frame().toasts().toasts().front()->title(), u"Please set station callsign"_s);
  EXPECT_FALSE(app.session()->contestManager->isContestRunning());

  // The pad's keyboard reference button opens the reference over the screen.
  QToolButton* reference = nullptr;
  // The button is picked out by its accessible name, which the test thereby pins down as well.
  for (QToolButton* button : operation->findChildren<QToolButton*>()) {
    if (button->accessibleName() == u"Keyboard reference"_s) reference = button;
  }
  ASSERT_NE(reference, nullptr);
  QTest::mouseClick(reference, Qt::LeftButton);
  ASSERT_NE(page.keyTips(), nullptr);
  EXPECT_TRUE(page.keyTips()->isVisible());
}

TEST_F(MainAppTest, WithAudioDisabledStartUpCompletesSilentlyWithTheSkipWarning) {
  LogCapture capture;
  // The variable must be set before the app starts and stay set until start-up has settled.
  qputenv("VOXPILE_DISABLE_AUDIO", "1");
  MainApp app(options());
  app.start();
  // The result is kept and asserted after the variable is removed. A failed assertion leaves the
  // test at once and would otherwise leave audio disabled for the tests that follow.
  const bool settled = waitForOutcome(app);
  qunsetenv("VOXPILE_DISABLE_AUDIO");
  ASSERT_TRUE(settled);
  EXPECT_TRUE(std::holds_alternative<StartupReady>(app.cubit().state()));
  EXPECT_FALSE(app.services().audioEngine->isInitialized());
  const QStringList messages = messagesOf(capture.lines());
  EXPECT_TRUE(messages.contains(u"SoLoud init skipped by environment"_s));
  // A skipped audio start counts as a step that went well. It is number 01 because this test does
  // not bootstrap the logging.
  EXPECT_TRUE(messages.contains(u"BOOT 01 soloud_init ok"_s));
  EXPECT_TRUE(messages.contains(u"application ready"_s));
  EXPECT_THAT(capture.lines().filter(u"SoLoud init skipped"_s).first().toStdString(),
              HasSubstr("env=\"VOXPILE_DISABLE_AUDIO\""));
}

TEST_F(MainAppTest, AFailingDatabaseStepShowsTheFailureScreenAndBothDiagnosticsButtonsWork) {
  LogCapture capture;
  const QString logDir = dir.path() + u"/log"_s;
  QDir().mkpath(logDir);
  QFile latest(logDir + u"/latest.log"_s);
  ASSERT_TRUE(latest.open(QIODevice::WriteOnly));
  // The header counts as a line too, which gives the "last 3 of 3 lines" expected in the summary.
  latest.write("# app=voxpile version=0.1.0+0\nfirst line\nsecond line\n");
  latest.close();

  MainAppOptions o = options();
  // Built by hand, so that the diagnostics find the prepared file while the log itself goes to the
  // capture.
  o.logSession = LogSession{{logDir, 0}, {u"app=voxpile version=0.1.0+0"_s}};
  o.prepareDatabase = []() -> QCoro::Task<DatabaseBootstrap> {
    throw std::runtime_error("disk on fire");
    // Not reached, but it makes the lambda a coroutine: the exception is kept in the task and
    // comes out where the task is awaited.
    co_return DatabaseBootstrap{};
  };
  MainApp app(std::move(o));
  app.start();
  window.show();
  ASSERT_TRUE(waitForOutcome(app));
  ASSERT_TRUE(std::holds_alternative<StartupFailed>(app.cubit().state()));
  EXPECT_EQ(std::get<StartupFailed>(app.cubit().state()).error, u"disk on fire"_s);

  const QStringList messages = messagesOf(capture.lines());
  // Number 04 follows from the order of the steps: soloud_init, prefs_ready and worker_pool_init
  // take 01 to 03.
  EXPECT_TRUE(messages.contains(u"BOOT 04 db_ready failed"_s));
  EXPECT_TRUE(messages.contains(u"startup failed"_s));
  EXPECT_FALSE(messages.contains(u"application ready"_s));
  EXPECT_EQ(app.frame().homePage(), nullptr);

  StartupFailure* failure = app.frame().failurePage();
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(app.frame().currentPage(), failure);
  EXPECT_EQ(failure->errorText(), u"disk on fire"_s);
  const QList<QLabel*> labels = failure->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
    return label->text() == u"Voxpile failed to start"_s;
  }));

  // Emptied first, so that any text found afterwards must come from the button.
  QGuiApplication::clipboard()->clear();
  failure->copyButton()->click();
  ASSERT_TRUE(spinUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
  const QString summary = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(summary.startsWith(u"Voxpile diagnostic summary\ngenerated="_s));
  EXPECT_THAT(summary.toStdString(), HasSubstr("--- latest.log (last 3 of 3 lines) ---\n"));
  ASSERT_TRUE(spinUntil([&app] { return !app.frame().toasts().toasts().isEmpty(); }));
  EXPECT_EQ(app.frame().toasts().toasts().last()->title(), u"Diagnostics copied"_s);
  EXPECT_EQ(app.frame().toasts().toasts().last()->kind(), ToastKind::Success);

  const QString target = dir.path() + u"/export.zip"_s;
  // The answer must be in place before the click that asks for a file name.
  saveAnswer = target;
  failure->exportButton()->click();
  // The export puts the path of the archive on the clipboard, which serves here as the sign that
  // it has finished.
  ASSERT_TRUE(spinUntil([&] { return QGuiApplication::clipboard()->text() == target; }));
  EXPECT_TRUE(QFile::exists(target));
  ASSERT_EQ(suggestedNames.size(), 1);
  // The suggested name carries eight digits, a dash and six digits, as in
  // voxpile-diagnostics-20000101-120000.zip.
  EXPECT_TRUE(QRegularExpression(uR"(^voxpile-diagnostics-\d{8}-\d{6}\.zip$)"_s)
                  .match(suggestedNames[0])
                  .hasMatch());
  EXPECT_EQ(app.frame().toasts().toasts().last()->title(), u"Exported to "_s + target);
  // The toasts close by themselves: 2 and 4 seconds.
  scheduler.advance(4000);
  EXPECT_TRUE(app.frame().toasts().toasts().isEmpty());
}

TEST_F(MainAppTest, ADatabaseOfANewerVersionGivesOneWarningToastAndHistoryInMemory) {
  QDir().mkpath(dir.path() + u"/data/db"_s);
  {
    // The block closes this connection before the file is read and before the app opens it.
    auto connection = sqlite::Connection::open(databasePath());
    // A user_version of 42 makes the program take the file for one written by a newer version.
    connection.exec(u"CREATE TABLE kept (v TEXT); PRAGMA user_version = 42"_s);
  }
  QFile file(databasePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes are kept for the comparison below, because a file of a newer version must be left
  // exactly as it was.
  const QByteArray before = file.readAll();
  file.close();

  MainApp app(options());
  app.start();
  window.show();
  const Toast* toast = onlyStartupWarning(app);
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->title(), u"History database"_s);
  EXPECT_EQ(toast->description(),
            u"The history database was written by a newer version of Voxpile; this session's "
            u"history is kept in memory only"_s);
  EXPECT_TRUE(waitOrThrow(app.services().database->isInMemory()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);

  // The warning stays for 10 seconds: it is still there at 9999 ms and gone at 10000.
  scheduler.advance(9999);
  EXPECT_EQ(app.frame().toasts().toasts().size(), 1);
  scheduler.advance(1);
  EXPECT_TRUE(app.frame().toasts().toasts().isEmpty());
}

TEST_F(MainAppTest, AWindowThatCannotBeConfiguredIsStillShownAndFocused) {
  LogCapture capture;
  controller.failConfigure = true;
  MainApp app(options());
  app.start();
  ASSERT_TRUE(spinUntil([this] { return controller.calls.contains(u"focus"_s); }));
  // Compared with a normal start, the calls for centring, resizing and the minimum size are
  // missing, while opacity, show and focus still come.
  EXPECT_THAT(controller.calls, ElementsAre(u"initialize"_s, u"size 1280x720"_s, u"opacity 1"_s,
                                            u"show"_s, u"focus"_s));
  EXPECT_TRUE(messagesOf(capture.lines()).contains(u"window configure failed"_s));
  EXPECT_TRUE(window.isVisible());
  // The window can be focused before the start-up steps are over, so they are left to settle
  // before the app is destroyed. The outcome itself does not matter here.
  waitForOutcome(app);
}

TEST_F(MainAppTest, TheTestHookClosesTheWindowAndTheNormalExitFollows) {
  LogCapture capture;
  MainAppOptions o = options();
  o.environment.closeWindowAfterSeconds = 3;
  MainApp app(std::move(o));
  app.start();
  ASSERT_TRUE(waitForOutcome(app));
  ASSERT_TRUE(spinUntil([this] { return controller.calls.contains(u"focus"_s); }));
  // The hook's 3 seconds are 3000 ms of virtual time, so nothing may close at 2999.
  scheduler.advance(2999);
  EXPECT_FALSE(controller.calls.contains(u"close"_s));
  scheduler.advance(1);
  EXPECT_TRUE(controller.calls.contains(u"close"_s));
  const QStringList messages = messagesOf(capture.lines());
  EXPECT_TRUE(messages.contains(u"closing window by test hook"_s));
  EXPECT_TRUE(messages.contains(u"exit requested"_s));
  // The quit follows the cleanup, which needs turns of the event loop after the close.
  ASSERT_TRUE(spinUntil([this] { return quitCalls == 1; }));
  EXPECT_FALSE(app.services().audioEngine->isInitialized());
  // One flush for the whole exit; a second would mean that the cleanup ran twice.
  EXPECT_EQ(capture.flushCount(), 1);
  EXPECT_EQ(forceExitCalls, 0);
}

// Starts a session with one contact logged, asks for the exit through `requestExit`, and checks
// that the exit stored the session's review and event log before the audio went. `exitLine` is
// what follows msg="exit requested" on its line.
void MainAppTest::exitMidSessionStoresTheSession(MainAppOptions o,
                                                  const std::function<void()>& requestExit,
                                                  const QString& exitLine) {
  LogCapture capture;
  MainApp app(std::move(o));
  app.start();
  window.show();
  ASSERT_TRUE(waitForOutcome(app));
  ASSERT_TRUE(std::holds_alternative<StartupReady>(app.cubit().state()));
  ASSERT_NE(app.session(), nullptr);
  TrainingServices& session = *app.session();
  ContestManager& manager = *session.contestManager;
  session.appSettings->setContestDuration(30);
  waitOrThrow(manager.startContest());
  ASSERT_TRUE(manager.isContestRunning());
  // Taken while the run is on, as the key to its review and its events after the exit.
  const QString runId = manager.contestRunId();
  // One contact in the log, as the session would have written it.
  QsoTableData contact;
  contact.runId = runId;
  contact.callsign = u"K1ABC"_s;
  contact.callsignCorrect = u"K1ABC"_s;
  contact.exchange = u"5"_s;
  contact.exchangeCorrect = u"5"_s;
  contact.utcInSeconds = 30;
  // The contact is stored under the run's id, which is how the review comes to count one contact.
  ASSERT_TRUE(waitOrThrow(app.services().database->insertQso(contact)).has_value());
  scheduler.advance(1000);

  requestExit();
  ASSERT_TRUE(spinUntil([this] { return quitCalls == 1; }));
  EXPECT_FALSE(manager.isContestRunning());
  EXPECT_FALSE(app.services().audioEngine->isInitialized());
  const QStringList messages = messagesOf(capture.lines());
  EXPECT_FALSE(messages.contains(u"session save failed"_s));
  // The session must be stopped by the exit, not before it. A missing "Training stopped" gives -1
  // and fails too.
  EXPECT_GT(messages.indexOf(u"Training stopped"_s), messages.indexOf(u"exit requested"_s));
  const QStringList exitLines = capture.lines().filter(u"msg=\"exit requested\""_s);
  ASSERT_EQ(exitLines.size(), 1);
  // Matching the end of the line also proves that nothing follows `exitLine`; when that is empty,
  // the message must be the last thing on the line.
  EXPECT_TRUE(exitLines[0].endsWith(u"msg=\"exit requested\""_s + exitLine))
      << exitLines[0].toStdString();

  // The review reached the settings file, the answers served reached the event log.
  SettingsStore reread(dir.path() + u"/config/settings.json"_s, scheduler);
  waitOrThrow(reread.load());
  AppSettings settings(reread);
  const QList<TrainingRunReview> history = sessionHistory(settings);
  ASSERT_EQ(history.size(), 1);
  EXPECT_EQ(history[0].endReason(), u"stopped"_s);
  EXPECT_EQ(history[0].metadata().runId(), runId);
  EXPECT_EQ(history[0].qsoCount(), 1);
  EXPECT_FALSE(waitOrThrow(app.services().database->eventsOfRun(runId)).isEmpty());
  EXPECT_EQ(forceExitCalls, 0);
}

TEST_F(MainAppTest, ClosingTheWindowMidSessionStoresItsReviewAndEventLogBeforeTheAudioGoes) {
  // A plain close carries no signal, so nothing may follow the message on its line.
  exitMidSessionStoresTheSession(options(), [this] { controller.close(); }, QString());
}

TEST_F(MainAppTest, ATerminationSignalMidSessionRunsTheSameExitAsClosingTheWindow) {
  // Must exist before the signal is sent, since by default SIGTERM would end the test process. It
  // also outlives the app, which gets just a pointer to it.
  TerminationSignals termination;
  MainAppOptions o = options();
  o.terminationSignals = &termination;
  exitMidSessionStoresTheSession(
      std::move(o), [] { ::kill(::getpid(), SIGTERM); }, u" signal=\"SIGTERM\""_s);
}

TEST_F(MainAppTest, ATerminationSignalBeforeTheStartIsTheFirstThingTheRootDoes) {
  LogCapture capture;
  // Created before the raise, because SIGHUP too ends a process by default.
  TerminationSignals termination;
  ::raise(SIGHUP);
  // Waits until the signal has been noted, so that the request is already pending when start() is
  // called.
  ASSERT_TRUE(spinUntil([&termination] { return termination.requested().has_value(); }));
  MainAppOptions o = options();
  o.terminationSignals = &termination;
  MainApp app(std::move(o));
  app.start();
  ASSERT_TRUE(spinUntil([this] { return quitCalls == 1; }));
  EXPECT_EQ(capture.lines().filter(u"msg=\"exit requested\" signal=\"SIGHUP\""_s).size(), 1);
  EXPECT_EQ(forceExitCalls, 0);
  // The quit can come while start-up is still under way, so this lets it settle before the app
  // goes.
  waitForOutcome(app);
}

}  // namespace
}  // namespace voxpile
