/*
 * Follows unhandled errors from where they are thrown to the log, the crash page, the report
 * handlers and the issue tracker. The first tests drive an ErrorDispatcher with a fake navigator
 * and handler; later ones read the reporter's configuration, send reports to a local tracker and
 * run the whole program. Time is virtual, so a test must advance the scheduler before it looks for
 * a page, and settle before it expects a closed one to be gone. The dispatcher, the log and the
 * boot trace have process-wide instances, which tests that replace them put back.
 */
#include "app/crash_handling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <zip.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "app/bootstrap_logging.h"
#include "app/diagnostics.h"
#include "app/fatal_signal.h"
#include "app/guarded_application.h"
#include "common/fire_and_forget.h"
#include "app_test_support.h"
#include "fake_issue_tracker.h"
#include "logging/boot_trace.h"
#include "support/log_capture.h"
#include "support/wait.h"
#include "ui/crash/crash_report_page.h"
#include "ui/frame/home_page.h"
#include "ui/frame/page_navigator.h"
#include "ui/widgets/toast_host.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using apptest::FakeIssueTracker;
using apptest::RootFixture;
using apptest::spinUntil;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;

// A navigator over a stacked widget that counts what is pushed and popped.
class StackNavigator : public QStackedWidget, public PageNavigator {
 public:
  void pushPage(QWidget* page) override {
    ++pushes;
    addWidget(page);
    setCurrentWidget(page);
  }
  void popPage(QWidget* page) override {
    ++pops;
    // Taking a widget out of the stack does not delete it. Deletion is deferred because the pop
    // can come from a click on the page's own button, whose handler must return first.
    removeWidget(page);
    page->deleteLater();
  }
  // Null when the stack is empty or shows something else, which the tests use as "no crash page".
  CrashReportPage* page() const { return qobject_cast<CrashReportPage*>(currentWidget()); }

  int pushes = 0;
  int pops = 0;
};

// Counts the reports it is given.
class RecordingHandler : public ReportHandler {
 public:
  // Notes the text of each report and succeeds at once, so the list shows which reports arrived
  // and in what order.
  QString name() const override { return u"recording"_s; }
  QCoro::Task<bool> handle(ErrorReport report) override {
    handled.append(report.errorText);
    co_return true;
  }
  QStringList handled;
};

// Converts to standard strings, which the gmock string matchers work on and can print.
std::vector<std::string> stdLines(const QStringList& lines) {
  std::vector<std::string> out;
  for (const QString& line : lines) out.push_back(line.toStdString());
  return out;
}

// Lets pending work finish, including deleteLater. Ordinary event processing outside a running
// event loop leaves deferred deletions waiting, so they are sent explicitly; the second drain
// handles whatever the destructors queued.
void settle() {
  ManualScheduler::drainEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ManualScheduler::drainEvents();
}

// Error events carrying `message` (the context dumps that follow them repeat the line).
int countErrors(const LogCapture& capture, const char* message) {
  const QString needle = u"msg=\""_s + QLatin1String(message) + u'"';
  return int(std::count_if(capture.events().begin(), capture.events().end(),
                           [&](const LogOutputEvent& event) {
                             // Looks at the first line of an event alone; value(0) gives an empty
                             // string for an event without lines.
                             return event.level == LogLevel::Error &&
                                    event.lines.value(0).contains(needle);
                           }));
}

// Wraps the text in a std::runtime_error, which is why the page shows "std::runtime_error: "
// before it.
std::exception_ptr errorOf(const char* text) {
  return std::make_exception_ptr(std::runtime_error(text));
}

// Sets up one mode, one recording handler and one dispatcher on a virtual clock. The dispatcher is
// declared last, so it is destroyed before the scheduler, navigator and handler it works with.
class CrashReportModeTest : public ::testing::Test {
 protected:
  CrashReportModeTest() {
    // The callback reads canSend_ when asked, so a test can change the answer after construction.
    mode_ = std::make_shared<CrashReportMode>(scheduler_, [this] { return canSend_; });
    dispatcher_ = std::make_unique<ErrorDispatcher>(
        scheduler_, ErrorDispatcherConfig{mode_, {handler_}, kReleaseHandlerLimitMs});
    dispatcher_->setNavigationContext(NavigationContext{&navigator_, &navigator_, {}, {}});
  }

  ManualScheduler scheduler_;
  LogCapture capture_;
  StackNavigator navigator_;
  bool canSend_ = true;
  std::shared_ptr<CrashReportMode> mode_;
  std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
  std::unique_ptr<ErrorDispatcher> dispatcher_;
};

// The repeats at 1000 and 2999 ms fall inside the window opened by the report at 0 ms.
TEST_F(CrashReportModeTest, TheSameErrorWithinThreeSecondsIsLoggedOnceAndShowsOnePage) {
  dispatcher_->reportError(errorOf("tuner jammed"));
  scheduler_.advance(1000);
  dispatcher_->reportError(errorOf("tuner jammed"));
  scheduler_.advance(1999);
  dispatcher_->reportError(errorOf("tuner jammed"));
  // Moves no time, but runs what the reports have queued; the page is not expected before this.
  scheduler_.advance(0);
  EXPECT_EQ(countErrors(capture_, "Unhandled error"), 1);
  EXPECT_EQ(navigator_.pushes, 1);
  ASSERT_NE(navigator_.page(), nullptr);
  EXPECT_EQ(navigator_.page()->errorText(), u"std::runtime_error: tuner jammed"_s);

  // Three seconds on it counts again, and a different error at once; both are logged, but the
  // page on show stays the only one.
  scheduler_.advance(1);
  // The clock is now at 3000 ms, just 1 ms after the last repeat. That this report counts shows
  // the window runs from the logged error and is not extended by repeats.
  dispatcher_->reportError(errorOf("tuner jammed"));
  dispatcher_->reportError(errorOf("antenna gone"));
  scheduler_.advance(0);
  // One from the first round plus these two.
  EXPECT_EQ(countErrors(capture_, "Unhandled error"), 3);
  EXPECT_EQ(navigator_.pushes, 1);
  // Showing a page sends nothing: handlers wait for the send button.
  EXPECT_TRUE(handler_->handled.isEmpty());
}

TEST_F(CrashReportModeTest, SendRunsTheHandlersOnceAndCloseRunsNone) {
  dispatcher_->reportError(errorOf("first"));
  scheduler_.advance(0);
  ASSERT_NE(navigator_.page(), nullptr);
  ASSERT_NE(navigator_.page()->sendButton(), nullptr);
  navigator_.page()->sendButton()->click();
  // Sending and closing the page finish in queued work, so the results are read after settling.
  settle();
  // The handler receives the bare message, without the type name that the page puts in front.
  EXPECT_EQ(handler_->handled, QStringList{u"first"_s});
  EXPECT_EQ(navigator_.pops, 1);
  EXPECT_FALSE(mode_->pageShowing());

  dispatcher_->reportError(errorOf("second"));
  scheduler_.advance(0);
  ASSERT_NE(navigator_.page(), nullptr);
  navigator_.page()->closeButton()->click();
  settle();
  // Still just the first report: closing the second page added none.
  EXPECT_EQ(handler_->handled, QStringList{u"first"_s});
  EXPECT_EQ(navigator_.pops, 2);
  EXPECT_FALSE(mode_->pageShowing());
}

// Uses the installed dispatcher, because a failing background task has no reference to one of its
// own.
TEST_F(CrashReportModeTest, AFailedBackgroundTaskIsLoggedAsUncaughtAndReachesTheCrashPage) {
  ErrorDispatcher::install(dispatcher_.get());
  installUncaughtErrorHandler();
  fireAndForget([]() -> QCoro::Task<void> {
    // Makes the lambda a coroutine, so the exception is stored in its task instead of leaving the
    // call directly.
    co_await std::suspend_never{};
    throw std::runtime_error("background failure");
  }(), u"test task"_s);
  scheduler_.advance(0);
  // Both process-wide hooks are cleared before the checks, so a failed assertion cannot leave them
  // pointing at this fixture's dispatcher.
  setUnhandledErrorHandler({});
  ErrorDispatcher::install(nullptr);
  EXPECT_THAT(stdLines(capture_.lines()),
              Contains(HasSubstr(R"(msg="Uncaught asynchronous error")")));
  EXPECT_EQ(countErrors(capture_, "Unhandled error"), 1);
  ASSERT_NE(navigator_.page(), nullptr);
  EXPECT_EQ(navigator_.page()->errorText(), u"std::runtime_error: background failure"_s);
}

// Never finishes.
class HangingHandler : public ReportHandler {
 public:
  explicit HangingHandler(Scheduler& scheduler) : scheduler_(scheduler) {}
  QString name() const override { return u"hanging"_s; }
  QCoro::Task<bool> handle(ErrorReport) override {
    // Sleeps for a day of virtual time, far beyond what the test advances, so it stays pending and
    // takes no real time.
    co_await scheduler_.sleep(24 * 3600 * 1000);
    co_return true;
  }

 private:
  Scheduler& scheduler_;
};

TEST_F(CrashReportModeTest, AHandlerOverItsTimeLimitIsLeftBehindAndTheNextOneRuns) {
  // Builds its own dispatcher with the hanging handler placed before the recording one, so the
  // second can run only after the first is given up.
  ErrorDispatcher dispatcher(
      scheduler_, ErrorDispatcherConfig{mode_, {std::make_shared<HangingHandler>(scheduler_), handler_},
                                        kReleaseHandlerLimitMs});
  dispatcher.setNavigationContext(NavigationContext{&navigator_, &navigator_, {}, {}});
  dispatcher.reportError(errorOf("slow"));
  scheduler_.advance(0);
  ASSERT_NE(navigator_.page(), nullptr);
  navigator_.page()->sendButton()->click();
  // One millisecond before the limit the first handler still holds up the queue; the next one
  // brings the recording handler its report.
  scheduler_.advance(kReleaseHandlerLimitMs - 1);
  EXPECT_TRUE(handler_->handled.isEmpty());
  scheduler_.advance(1);
  EXPECT_EQ(handler_->handled, QStringList{u"slow"_s});
  // The abandoned handler must be named in the log, or nobody could tell which one hung.
  EXPECT_THAT(stdLines(capture_.lines()),
              Contains(AllOf(HasSubstr(R"(msg="crash report handler failed")"),
                             HasSubstr(R"(handler="hanging")"))));
}

// Covers an error that comes before there is anywhere to show a page: it must reach the log all
// the same.
TEST_F(CrashReportModeTest, WithoutANavigatorTheErrorIsStillLoggedAndNoPageIsShown) {
  dispatcher_->setNavigationContext(std::nullopt);
  dispatcher_->reportError(errorOf("early"));
  scheduler_.advance(0);
  EXPECT_EQ(countErrors(capture_, "Unhandled error"), 1);
  EXPECT_EQ(navigator_.pushes, 0);
  EXPECT_FALSE(mode_->pageShowing());
}

TEST_F(CrashReportModeTest, WithoutAReporterConfigurationThePageOffersNoSendButton) {
  // Set after the mode was built, and still honoured when the page is made.
  canSend_ = false;
  dispatcher_->reportError(errorOf("unconfigured"));
  scheduler_.advance(0);
  ASSERT_NE(navigator_.page(), nullptr);
  EXPECT_EQ(navigator_.page()->sendButton(), nullptr);
}

TEST_F(CrashReportModeTest, TheUnhandledErrorLineLeavesIdentifyingDeviceParametersOut) {
  // Starts from a real report, so the usual platform parameters are there beside the two
  // identifying ones added here.
  ErrorReport report = makeErrorReport(errorOf("bad"));
  report.deviceParameters.insert(u"hostName"_s, u"shack-pc"_s);
  report.deviceParameters.insert(u"serialNumber"_s, u"SN-4711"_s);
  dispatcher_->report(report);
  // Read without advancing the clock: the line is written during report() itself.
  const QStringList lines = capture_.lines();
  const auto line = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
    return l.contains(u"msg=\"Unhandled error\""_s);
  });
  ASSERT_NE(line, lines.end());
  EXPECT_THAT(line->toStdString(), HasSubstr("error_type=\"std::runtime_error\""));
  EXPECT_THAT(line->toStdString(), HasSubstr("platform=\"linux\""));
  // An ordinary device parameter must survive, which shows that the filter does not simply drop
  // them all.
  EXPECT_THAT(line->toStdString(), HasSubstr("kernelType"));
  // Checked on every captured line, since the context dumps after the error could repeat the
  // values.
  EXPECT_THAT(stdLines(lines), Each(Not(HasSubstr("shack-pc"))));
  EXPECT_THAT(stdLines(lines), Each(Not(HasSubstr("SN-4711"))));
}

TEST(ReportResultToastTest, EachOutcomeShowsItsToast) {
  ManualScheduler scheduler;
  QWidget covered;
  covered.resize(800, 600);
  ToastHost toasts(covered, scheduler);
  const QUrl url(u"https://tracker.example/issues/7"_s);
  // A disabled reporter is no news to the user, so no toast appears.
  showReportResult(&toasts, CrashReportOutcome::Disabled, std::nullopt);
  EXPECT_TRUE(toasts.toasts().isEmpty());
  showReportResult(&toasts, CrashReportOutcome::Created, url);
  showReportResult(&toasts, CrashReportOutcome::Duplicate, url);
  showReportResult(&toasts, CrashReportOutcome::Failed, std::nullopt);
  // Oldest first, so the indexes follow the order of the three calls above.
  const QList<Toast*> shown = toasts.toasts();
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0]->kind(), ToastKind::Success);
  EXPECT_EQ(shown[0]->title(), u"Crash report submitted"_s);
  EXPECT_EQ(shown[0]->description(), url.toString());
  EXPECT_EQ(shown[1]->title(), u"Crash report added to an existing issue"_s);
  EXPECT_EQ(shown[2]->kind(), ToastKind::Warning);
  EXPECT_EQ(shown[2]->title(), u"Crash report could not be sent"_s);
  EXPECT_EQ(shown[2]->description(), u"Export logs from Settings and attach them manually."_s);
  // At 5000 ms the two success toasts have run out, and at 6000 ms the warning has as well.
  scheduler.advance(5000);
  settle();
  EXPECT_EQ(toasts.toasts().size(), 1);  // the warning stays 6 seconds
  scheduler.advance(1000);
  settle();
  EXPECT_TRUE(toasts.toasts().isEmpty());
}

// Plain http is accepted for loopback addresses alone, in IPv4 or IPv6 form. The repository must
// be exactly an owner and a name, without dot segments, further slashes or a query.
TEST(CrashReporterFileTest, OnlyAnHttpsOrLoopbackEndpointAndAPlainRepositoryAreAccepted) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"crash-reporter.json"_s);
  const struct {
    QByteArray text;
    bool accepted;
  } cases[] = {
      {R"({"endpoint": "https://api.github.com", "repository": "k1abc/voxpile"})", true},
      {R"({"endpoint": "http://127.0.0.1:8080", "repository": "k1abc/voxpile"})", true},
      {R"({"endpoint": "http://[::1]:8080/api", "repository": "k1abc/voxpile"})", true},
      {R"({"endpoint": "http://api.github.com", "repository": "k1abc/voxpile"})", false},
      {R"({"endpoint": "ftp://api.github.com", "repository": "k1abc/voxpile"})", false},
      {R"({"endpoint": "https://api.github.com", "repository": "../voxpile"})", false},
      {R"({"endpoint": "https://api.github.com", "repository": "k1abc/vox/pile"})", false},
      {R"({"endpoint": "https://api.github.com", "repository": "k1abc/vox?x=1"})", false},
      {R"({"endpoint": "https://api.github.com"})", false},
      {R"(["not", "an", "object"])", false},
  };
  for (const auto& c : cases) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.text);
    // Closed before reading, so that the buffered text is on disk when the reader opens the file.
    file.close();
    EXPECT_EQ(readCrashReporterFile(path).has_value(), c.accepted) << c.text.toStdString();
  }
  // A missing file gives the same empty result as a malformed one.
  EXPECT_FALSE(readCrashReporterFile(dir.filePath(u"missing.json"_s)).has_value());
}

// Everything together: the configuration file with the token from the environment, a real log
// file, a crash confirmed on its page, and the report filed on the local tracker; then a failure
// whose answer echoes the token, and the diagnostics archive.
TEST(CrashHandlingEndToEndTest, TheTokenReachesOnlyTheAuthorizationHeader) {
  // Two different tokens, so the checks can tell a leak of the one in use from a leak of the
  // ignored one in the file.
  const QString token = u"ghp_e2eSECRET9876543210"_s;
  const QString fileToken = u"token-written-in-the-file"_s;
  BootTrace::instance().resetForTesting();
  QTemporaryDir dir;
  ManualScheduler scheduler;
  FakeIssueTracker tracker;
  int posts = 0;
  // GET finds no existing issue, so each crash leads to a POST. The first is accepted; later ones
  // are refused with an answer that repeats the authorization header, which puts the token in text
  // the program may log.
  tracker.respond = [&](const FakeIssueTracker::Request& request) -> FakeIssueTracker::Answer {
    if (request.method == "GET") return {200, "[]"};
    if (++posts == 1) return {201, R"({"html_url": "https://tracker.example/issues/1"})"};
    return {401, "{\"message\": \"rejected " + request.headers.value("authorization") + "\"}"};
  };
  const QString configPath = dir.filePath(u"crash-reporter.json"_s);
  {
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{u"endpoint"_s, tracker.endpoint().toString()},
                                         {u"repository"_s, u"k1abc/voxpile"_s},
                                         {u"token"_s, fileToken}})
                   .toJson());
  }

  // The log is replaced by one writing to a real file, and the old one is kept to be restored
  // before the file is read.
  auto previous = replaceLog(AppLogger::consoleOnly());
  const QString logDir = dir.filePath(u"log"_s);
  const LogSession session = waitOrThrow(bootstrapLogging(scheduler, {logDir}));
  Diagnostics diagnostics;
  diagnostics.session = session;
  const QString archive = dir.filePath(u"diagnostics.zip"_s);
  // Answers the save dialog at once with a fixed path, so the export needs no window.
  diagnostics.saveFileDialog = [archive](SaveFileRequest) -> QCoro::Task<std::optional<QString>> {
    co_return archive;
  };

  QList<CrashReportOutcome> outcomes;
  ErrorHandlingOptions options;
  options.scheduler = &scheduler;
  options.configPath = configPath;
  options.environmentToken = token;
  options.keyringToken = []() -> QCoro::Task<std::optional<QString>> {
    // Fails the test if called: the environment's token has to be enough.
    ADD_FAILURE() << "the keyring is not asked when the environment has the token";
    co_return std::nullopt;
  };
  options.payloadSources.version = u"0.1.0+0"_s;
  options.payloadSources.environment = session.headerLines;
  // Evaluated when called, so the tail can include the crash that has just been logged. It holds a
  // reference to diagnostics, which must outlive the error handling.
  options.payloadSources.logTail = [&diagnostics] { return diagnostics.diagnosticSummary(true, 150); };
  options.onReportResult = [&](CrashReportOutcome outcome, std::optional<QUrl>) {
    outcomes.append(outcome);
  };
  const ErrorHandlingConfigs configs = waitOrThrow(initErrorHandling(std::move(options)));
  ASSERT_TRUE(configs.reporter->isComplete());
  // The release setup gives a handler 30 seconds, the development one 5.
  EXPECT_EQ(configs.release.handlerTimeLimitMs, 30'000);
  EXPECT_EQ(configs.development.handlerTimeLimitMs, 5000);
  ErrorDispatcher dispatcher(scheduler, configs.release);
  StackNavigator navigator;
  dispatcher.setNavigationContext(NavigationContext{&navigator, &navigator, {}, {}});

  // The texts differ on purpose: the clock stands still here, so a repeat of the first error would
  // fall within its three-second window and show no page.
  for (const char* error : {"first crash", "second crash"}) {
    dispatcher.reportError(errorOf(error));
    scheduler.advance(0);
    ASSERT_NE(navigator.page(), nullptr);
    ASSERT_NE(navigator.page()->sendButton(), nullptr);
    navigator.page()->sendButton()->click();
    // Taken after the click, which relies on the answer arriving later through the event loop.
    const qsizetype expected = outcomes.size() + 1;
    // The exchange with the tracker runs in real time, so the event loop has to be spun; advancing
    // the scheduler would not bring the answer.
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == expected; }));
    // Closes the first page completely before the next crash needs one.
    settle();
  }
  EXPECT_EQ(outcomes, (QList<CrashReportOutcome>{CrashReportOutcome::Created,
                                                 CrashReportOutcome::Failed}));
  // Guards the index below: request 0 is the search for an existing issue, request 1 the first
  // report.
  ASSERT_GE(tracker.requests.size(), 2);
  const QString body =
      QJsonDocument::fromJson(tracker.requests[1].body).object().value(u"body"_s).toString();
  EXPECT_TRUE(body.contains(u"first crash"_s));
  EXPECT_TRUE(body.contains(u"msg=\"Unhandled error\""_s)) << "the log tail is in the report";
  // Covers searches and reports alike: the token belongs in the header of each request and in no
  // body.
  for (const FakeIssueTracker::Request& request : tracker.requests) {
    EXPECT_EQ(request.headers.value("authorization"), "Bearer " + token.toUtf8());
    EXPECT_FALSE(request.body.contains(token.toUtf8()));
  }

  // Exported while the file logger is still installed, so that the archive is made from this
  // session's log.
  waitOrThrow(diagnostics.exportLogArchive());
  // Buffered lines wait for a flush on the virtual clock, which has stood still, so they are
  // forced out before the file is read.
  waitOrThrow(flushLogs());
  replaceLog(std::move(previous));

  QFile logFile(logDir + u"/latest.log"_s);
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  const QString log = QString::fromUtf8(logFile.readAll());
  EXPECT_TRUE(log.contains(u"msg=\"error handling ready\""_s));
  EXPECT_TRUE(log.contains(u"msg=\"crash reporter token in the configuration file ignored\""_s));
  // The refusal is logged with the echoed token masked; finding this line proves that the absence
  // checks below are not passing merely because nothing was logged.
  EXPECT_TRUE(log.contains(u"rejected Bearer [redacted]"_s));
  EXPECT_FALSE(log.contains(token));
  EXPECT_FALSE(log.contains(fileToken));

  int error = 0;
  zip_t* zip = zip_open(archive.toUtf8().constData(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr);
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  // More than one entry is required, so the loop below cannot pass on an empty archive.
  EXPECT_GE(entries, 2);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
    // Sized by the uncompressed length. Each entry has to be unpacked, because a token inside
    // compressed data would not show up in the archive's raw bytes.
    QByteArray bytes(qsizetype(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    EXPECT_FALSE(bytes.contains(token.toUtf8())) << stat.name;
    EXPECT_FALSE(bytes.contains(fileToken.toUtf8())) << stat.name;
  }
  zip_close(zip);
  BootTrace::instance().resetForTesting();
}

// A token by itself does not switch reporting on. The directory is empty, so the configuration
// path names no file, and the keyring callback fails the test if it is called.
TEST(CrashHandlingEndToEndTest, WithoutTheFileTheReporterIsOffAndTheKeyringIsNotAsked) {
  ManualScheduler scheduler;
  LogCapture capture;
  QTemporaryDir dir;
  ErrorHandlingOptions options;
  options.scheduler = &scheduler;
  options.configPath = dir.filePath(u"crash-reporter.json"_s);
  options.environmentToken = u"ghp_unused"_s;
  options.keyringToken = []() -> QCoro::Task<std::optional<QString>> {
    ADD_FAILURE() << "no keyring without a configuration file";
    co_return std::nullopt;
  };
  // Still succeeds: a missing configuration is a normal state, logged as reporter "off".
  const ErrorHandlingConfigs configs = waitOrThrow(initErrorHandling(std::move(options)));
  EXPECT_FALSE(configs.reporter->isComplete());
  EXPECT_THAT(stdLines(capture.lines()), Contains(AllOf(HasSubstr(R"(msg="error handling ready")"),
                                              HasSubstr(R"(reporter="off")"))));
}

TEST(CrashHandlingEndToEndTest, AKeyringTokenArrivingLaterCompletesTheConfiguration) {
  ManualScheduler scheduler;
  LogCapture capture;
  QTemporaryDir dir;
  const QString path = dir.filePath(u"crash-reporter.json"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"endpoint": "https://api.github.com", "repository": "k1abc/voxpile"})");
  file.close();
  ErrorHandlingOptions options;
  options.scheduler = &scheduler;
  options.configPath = path;
  options.environmentToken = QString();
  options.keyringToken = [&scheduler]() -> QCoro::Task<std::optional<QString>> {
    // Stands in for a slow keyring. If start-up waited for it, the call below could not finish,
    // because virtual time moves only when this test advances it.
    co_await scheduler.sleep(200);
    co_return u"ghp_fromKeyring"_s;
  };
  const ErrorHandlingConfigs configs = waitOrThrow(initErrorHandling(std::move(options)));
  // Start-up returns with endpoint and repository known but the token still missing.
  EXPECT_FALSE(configs.reporter->isComplete());
  scheduler.advance(200);
  // The same configuration object is filled in later, so whoever shares it sees the token without
  // being told.
  EXPECT_TRUE(configs.reporter->isComplete());
  EXPECT_EQ(configs.reporter->token, u"ghp_fromKeyring"_s);
  // Adopting the token must not write it to the log.
  EXPECT_THAT(stdLines(capture.lines()), Each(Not(HasSubstr("ghp_fromKeyring"))));
}

// Combines the test fixture with the program's root, whose directories, window and clock are
// created anew for each test.
class CrashPageInTheProgramTest : public ::testing::Test, protected RootFixture {
 protected:
  void SetUp() override { BootTrace::instance().resetForTesting(); }
  void TearDown() override { BootTrace::instance().resetForTesting(); }
};

// A button whose handler throws, clicked through the program's guarded event delivery: the crash
// page covers the training screen, and "Close" brings the training screen back.
TEST_F(CrashPageInTheProgramTest, AnErrorFromAButtonHandlerShowsTheCrashPageOverTheTrainingScreen) {
  LogCapture capture;
  MainApp app(options());
  app.start();
  ASSERT_TRUE(waitForOutcome(app));
  HomePage* home = app.frame().homePage();
  ASSERT_NE(home, nullptr);

  // With sending refused and no handlers, the page can do nothing but close.
  auto mode = std::make_shared<CrashReportMode>(scheduler, [] { return false; });
  ErrorDispatcher dispatcher(scheduler, ErrorDispatcherConfig{mode, {}, kReleaseHandlerLimitMs});
  // Installed process-wide, because the guarded delivery below is given no dispatcher of its own.
  ErrorDispatcher::install(&dispatcher);
  dispatcher.setNavigationContext(NavigationContext{&app.frame(), &app.frame(), {}, {}});
  window.resize(1280, 720);
  window.show();

  // Owned by the home page through its parent, so it needs no delete here.
  auto* button = new QPushButton(u"Break"_s, home);
  button->setGeometry(10, 10, 80, 30);
  button->show();
  QObject::connect(button, &QPushButton::clicked, [] { throw std::logic_error("button broke"); });
  // In the button's own coordinates, 5 pixels in from its corner; mapToGlobal gives the matching
  // screen position.
  const QPointF inside(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, inside, button->mapToGlobal(inside),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // The press only arms the button. The click, and so the throw, comes with the release.
  deliverGuarded(button, &press);
  // False reports that the handler threw: the exception was caught in the delivery instead of
  // passing on to the test.
  EXPECT_FALSE(deliverGuarded(button, &release));
  scheduler.advance(0);

  auto* page = qobject_cast<CrashReportPage*>(app.frame().currentPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->errorText(), u"std::logic_error: button broke"_s);
  EXPECT_EQ(page->sendButton(), nullptr);
  EXPECT_EQ(countErrors(capture, "Unhandled error"), 1);

  page->closeButton()->click();
  settle();
  // The page beneath was covered, not replaced, so the very same home page returns.
  EXPECT_EQ(app.frame().currentPage(), home);
  EXPECT_FALSE(mode->pageShowing());
  ErrorDispatcher::install(nullptr);
}

// Runs the crash in a child process and reads the file it leaves behind. The pointer and its
// target are volatile so that the compiler keeps the write to the null address.
TEST(FatalSignalDeathTest, ANullPointerDereferenceLeavesTheFatalSignalLineInTheLogFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"latest.log"_s);
  // The child must die from SIGSEGV itself, so the handler may not turn the crash into a normal
  // exit, and its error output must contain the given text.
  EXPECT_EXIT(
      {
        installFatalSignalHandler(path);
        static volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
      },
      ::testing::KilledBySignal(SIGSEGV), "FATAL signal");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // Without the multiline option the caret matches just the start of the text, so the fatal line
  // has to be the first in the file.
  const QRegularExpression firstLine(
      uR"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z FATAL crash     msg="FATAL signal" signal="SIGSEGV" pid=\d+\n)"_s);
  EXPECT_TRUE(firstLine.match(text).hasMatch()) << text.toStdString();
  EXPECT_TRUE(text.contains(u"voxpile_tests"_s)) << "the backtrace names the program";
}

}  // namespace
}  // namespace voxpile
