/*
 * Checks how a caught error is turned into a GitHub issue, or into a comment on an open issue with
 * the same title. The fixture points a reporter at a fake tracker that records the requests it
 * gets, while a test's respond callback chooses the replies. Results come back twice, as the bool
 * from handle() and as an entry in outcomes_, and the log is captured to prove that the token
 * stays out of it. Time is driven by a manual scheduler, so the timeout test needs no real wait.
 * The payload tests at the end call the text-building functions directly, without a tracker.
 */
#include "app/crash_issue_reporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "app_test_support.h"
#include "common/manual_scheduler.h"
#include "fake_issue_tracker.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using apptest::FakeIssueTracker;
using apptest::spinUntil;
using ::testing::Contains;
using ::testing::Each;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The string matchers used here work on std::string, so captured lines are converted before they
// are matched.
std::vector<std::string> stdLines(const QStringList& lines) {
  std::vector<std::string> out;
  for (const QString& line : lines) out.push_back(line.toStdString());
  return out;
}

// The fixture configures this token, the header check expects it after "Bearer ", and the leak
// checks search for it, so all three must share one value.
const QString kToken = u"ghp_SECRETtoken0123456789"_s;
// Follows from the test data: the error type of sampleReport(), the version of makeReporter(), the
// platform "linux" shown as "Linux", and frame #0 without its library location. Changing any of
// those inputs means changing this title, which also decides whether an open issue counts as the
// same crash.
const QString kTitle =
    u"[crash] std::runtime_error \u00B7 0.1.0+7 \u00B7 Linux \u00B7 voxpile::loadVoices()"_s;

ErrorReport sampleReport() {
  ErrorReport report;
  report.errorType = u"std::runtime_error"_s;
  report.errorText = u"voice clip missing"_s;
  // Only frame #0 reaches the title; its trailing location is cut, while the empty argument list
  // of loadVoices() stays.
  report.stackTrace = u"#0 voxpile::loadVoices() (libvoxpile_app.so+0x1f)\n#1 main (voxpile+0x9)"_s;
  // UTC keeps the expected text independent of the machine's time zone, and the 456 ms show that
  // milliseconds survive into 2026-03-01T10:20:30.456Z.
  report.caught = QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30, 456), QTimeZone::utc());
  // The host name and serial number must be left out of the issue; kernelType is the entry that
  // may pass.
  report.deviceParameters = {{u"hostName"_s, u"shack-pc"_s},
                             {u"serialNumber"_s, u"SN-4711"_s},
                             {u"kernelType"_s, u"linux"_s}};
  // Lacks the "+7", so a title or comment showing 0.1.0+7 must have taken its version from
  // CrashPayloadSources and not from here.
  report.applicationParameters = {{u"version"_s, u"0.1.0"_s}};
  report.platform = u"linux"_s;
  return report;
}

// Bytes that don't parse give an empty object, so a malformed body shows up as failed value checks
// instead of a crash.
QJsonValue json(const QByteArray& bytes) {
  const QJsonDocument document = QJsonDocument::fromJson(bytes);
  return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

class CrashIssueReporterTest : public ::testing::Test {
 protected:
  // Fills in a complete configuration; the test for the disabled outcome then breaks one setting
  // at a time.
  CrashIssueReporterTest() {
    config_->endpoint = tracker_.endpoint();
    config_->owner = u"k1abc"_s;
    config_->name = u"voxpile"_s;
    config_->token = kToken;
  }

  // The callbacks capture the fixture, so a reporter must not outlive it. The tests keep theirs as
  // local variables, which end before the fixture does.
  CrashIssueReporter makeReporter() {
    CrashPayloadSources sources;
    sources.version = u"0.1.0+7"_s;
    sources.environment = {u"app=voxpile version=0.1.0+7"_s};
    // The explicit copy leaves tail_ intact, since the issue body is compared with it after the
    // report has been handled.
    sources.logTail = [this]() -> QCoro::Task<QString> { co_return QString(tail_); };
    return CrashIssueReporter(scheduler_, config_, sources,
                              [this](CrashReportOutcome outcome, std::optional<QUrl> url) {
                                outcomes_.append({outcome, url});
                              });
  }

  // The log lines of the capture, every one checked for the token.
  std::vector<std::string> checkedLines() const {
    std::vector<std::string> lines = stdLines(capture_.lines());
    EXPECT_THAT(lines, Each(Not(HasSubstr(kToken.toStdString()))));
    return lines;
  }

  ManualScheduler scheduler_;
  LogCapture capture_;
  FakeIssueTracker tracker_;
  std::shared_ptr<CrashReporterConfig> config_ = std::make_shared<CrashReporterConfig>();
  QString tail_ = u"2026-03-01T10:20:30.000Z INFO  boot      msg=\"application ready\""_s;
  QList<std::pair<CrashReportOutcome, std::optional<QUrl>>> outcomes_;
};

TEST_F(CrashIssueReporterTest, ANewCrashIsFiledAsAnIssueLabelledCrashWithTheApiHeaders) {
  // An empty listing offers no title to match, so the reporter has to go on from the search to
  // creating an issue. The html_url of the 201 reply is the one expected in the outcome.
  tracker_.respond = [](const FakeIssueTracker::Request& request) -> FakeIssueTracker::Answer {
    if (request.method == "GET") return {200, "[]"};
    return {201, R"({"number": 7, "html_url": "https://tracker.example/k1abc/voxpile/issues/7"})"};
  };
  CrashIssueReporter reporter = makeReporter();
  EXPECT_TRUE(waitOrThrow(reporter.handle(sampleReport())));

  // A fatal check, because the lines below index both requests.
  ASSERT_EQ(tracker_.requests.size(), 2);
  const FakeIssueTracker::Request& search = tracker_.requests[0];
  EXPECT_EQ(search.method, "GET");
  EXPECT_EQ(search.path, u"/repos/k1abc/voxpile/issues"_s);
  EXPECT_EQ(search.query.queryItemValue(u"state"_s), u"open"_s);
  EXPECT_EQ(search.query.queryItemValue(u"per_page"_s), u"100"_s);
  const FakeIssueTracker::Request& create = tracker_.requests[1];
  EXPECT_EQ(create.method, "POST");
  EXPECT_EQ(create.path, u"/repos/k1abc/voxpile/issues"_s);
  // Search and creation must carry the same headers, including the content type on the GET, which
  // has no JSON to send.
  for (const FakeIssueTracker::Request& request : tracker_.requests) {
    EXPECT_EQ(request.headers.value("authorization"), "Bearer " + kToken.toUtf8());
    EXPECT_EQ(request.headers.value("user-agent"), "voxpile-crash-reporter");
    EXPECT_EQ(request.headers.value("accept"), "application/vnd.github+json");
    EXPECT_EQ(request.headers.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.headers.value("x-github-api-version"), "2022-11-28");
  }
  const QJsonObject issue = json(create.body).toObject();
  EXPECT_EQ(issue.value(u"title"_s).toString(), kTitle);
  EXPECT_EQ(issue.value(u"labels"_s).toArray(), QJsonArray{u"crash"_s});
  const std::string body = issue.value(u"body"_s).toString().toStdString();
  EXPECT_THAT(body, HasSubstr("**Platform:** `Linux`\n"));
  EXPECT_THAT(body, HasSubstr("**Caught (UTC):** `2026-03-01T10:20:30.456Z`\n"));
  // The closing fence right after kernelType=linux shows that nothing else from the device
  // parameters follows it.
  EXPECT_THAT(body, HasSubstr("## Device\n```text\nkernelType=linux\n```\n"));
  EXPECT_THAT(body, HasSubstr("## Log tail\n```text\n" + tail_.toStdString() + "\n```\n"));
  EXPECT_THAT(body, Not(HasSubstr("shack-pc")));
  EXPECT_THAT(body, Not(HasSubstr("SN-4711")));
  EXPECT_THAT(body, Not(HasSubstr(kToken.toStdString())));

  ASSERT_EQ(outcomes_.size(), 1);
  EXPECT_EQ(outcomes_[0].first, CrashReportOutcome::Created);
  EXPECT_EQ(outcomes_[0].second, QUrl(u"https://tracker.example/k1abc/voxpile/issues/7"_s));
  // The returned lines aren't needed here; the call is made for the token check inside it.
  checkedLines();
}

TEST_F(CrashIssueReporterTest, AnOpenIssueWithTheSameTitleGetsACommentAndAPullRequestIsIgnored) {
  // GitHub lists pull requests among the issues and marks them with a pull_request key. Number 3
  // has the right title and comes first, so matching by title alone would pick it. Number 5 has
  // another title, which leaves 12 as the issue to comment on.
  const QByteArray listing = QJsonDocument(QJsonArray{
      QJsonObject{{u"number"_s, 3}, {u"title"_s, kTitle}, {u"pull_request"_s, QJsonObject{}},
                  {u"html_url"_s, u"https://tracker.example/pull/3"_s}},
      QJsonObject{{u"number"_s, 5}, {u"title"_s, u"[crash] something else"_s}},
      QJsonObject{{u"number"_s, 12}, {u"title"_s, kTitle},
                  {u"html_url"_s, u"https://tracker.example/k1abc/voxpile/issues/12"_s}},
  }).toJson();
  tracker_.respond = [listing](const FakeIssueTracker::Request& request) -> FakeIssueTracker::Answer {
    if (request.method == "GET") return {200, listing};
    // This reply has no html_url, so the URL in the outcome has to come from entry 12 of the
    // listing.
    return {201, R"({"id": 99})"};
  };
  CrashIssueReporter reporter = makeReporter();
  EXPECT_TRUE(waitOrThrow(reporter.handle(sampleReport())));

  ASSERT_EQ(tracker_.requests.size(), 2);
  EXPECT_EQ(tracker_.requests[1].path, u"/repos/k1abc/voxpile/issues/12/comments"_s);
  EXPECT_EQ(json(tracker_.requests[1].body).toObject().value(u"body"_s).toString(),
            u"Also happened on `Linux` / `0.1.0+7` at `2026-03-01T10:20:30.456Z`."_s);
  ASSERT_EQ(outcomes_.size(), 1);
  EXPECT_EQ(outcomes_[0].first, CrashReportOutcome::Duplicate);
  EXPECT_EQ(outcomes_[0].second, QUrl(u"https://tracker.example/k1abc/voxpile/issues/12"_s));
  EXPECT_THAT(checkedLines(),
              Contains(AllOf(HasSubstr(R"(msg="crash report appended to existing issue")"),
                             HasSubstr("issue=12"))));
}

TEST_F(CrashIssueReporterTest, AForbiddenAnswerFailsWithItsBodyClippedTo500Characters) {
  tracker_.respond = [](const FakeIssueTracker::Request&) -> FakeIssueTracker::Answer {
    return {403, QByteArray(2000, 'x')};
  };
  CrashIssueReporter reporter = makeReporter();
  EXPECT_FALSE(waitOrThrow(reporter.handle(sampleReport())));

  ASSERT_EQ(outcomes_.size(), 1);
  EXPECT_EQ(outcomes_[0].first, CrashReportOutcome::Failed);
  EXPECT_FALSE(outcomes_[0].second.has_value());
  checkedLines();
  const QStringList lines = capture_.lines();
  // indexOf() with a regular expression needs the whole line to match, hence the ".*" at both
  // ends.
  const qsizetype failed = lines.indexOf(QRegularExpression(u".*msg=\"crash issue submission failed\".*"_s));
  ASSERT_GE(failed, 0);
  // The error text is on the line after the message, indented, so it is trimmed. The
  // 2000-character body is cut to 497 characters plus "...", which makes exactly 500; the "GitHub
  // API returned 403: " prefix isn't counted. value() gives an empty string if that line doesn't
  // exist, so the comparison fails cleanly.
  EXPECT_EQ(lines.value(failed + 1).trimmed(),
            u"error: GitHub API returned 403: "_s + QString(497, u'x') + u"..."_s);
}

TEST_F(CrashIssueReporterTest, AnAnswerEchoingTheTokenNeverPutsItIntoTheLog) {
  tracker_.respond = [](const FakeIssueTracker::Request& request) -> FakeIssueTracker::Answer {
    // Sends the whole authorization header back, so the token would reach the log with the logged
    // answer. Only the token itself is replaced, so "Bearer " is still readable in the expected
    // line.
    return {401, "{\"message\": \"bad credentials: " + request.headers.value("authorization") + "\"}"};
  };
  CrashIssueReporter reporter = makeReporter();
  EXPECT_FALSE(waitOrThrow(reporter.handle(sampleReport())));
  EXPECT_THAT(checkedLines(), Contains(HasSubstr("bad credentials: Bearer [redacted]")));
}

TEST_F(CrashIssueReporterTest, ATrackerThatNeverAnswersEndsAsFailedAfterFifteenSeconds) {
  tracker_.respond = [](const FakeIssueTracker::Request&) -> FakeIssueTracker::Answer {
    FakeIssueTracker::Answer silence;
    silence.never = true;
    return silence;
  };
  CrashIssueReporter reporter = makeReporter();
  std::optional<bool> filed;
  // A lambda coroutine reads its captures from the closure object even after it has been
  // suspended, so the closure is kept in a named variable that outlives the task.
  auto run = [&]() -> QCoro::Task<void> { filed = co_await reporter.handle(sampleReport()); };
  QCoro::Task<void> running = run();
  // The request travels through the real event loop, so the test waits for it to arrive before
  // moving the manual clock.
  ASSERT_TRUE(spinUntil([&] { return tracker_.requests.size() == 1; }));
  // Tests both sides of the limit: at 14,999 ms there must be no result yet, and the next
  // millisecond ends the wait.
  scheduler_.advance(CrashIssueReporter::kStepLimitMs - 1);
  EXPECT_FALSE(filed.has_value());
  scheduler_.advance(1);
  // The coroutine may need the event loop to finish after the clock has moved, so the result is
  // polled for.
  ASSERT_TRUE(spinUntil([&] { return filed.has_value(); }));
  EXPECT_FALSE(*filed);
  ASSERT_EQ(outcomes_.size(), 1);
  EXPECT_EQ(outcomes_[0].first, CrashReportOutcome::Failed);
  EXPECT_THAT(checkedLines(), Contains(HasSubstr("timed out after 15000 ms")));
}

TEST_F(CrashIssueReporterTest, WithoutACompleteConfigurationNothingIsSentAndTheOutcomeIsDisabled) {
  // An empty token, an empty owner and a plain http endpoint must each be enough to switch
  // reporting off.
  for (const auto& change : std::vector<std::function<void(CrashReporterConfig&)>>{
           [](CrashReporterConfig& c) { c.token.clear(); },
           [](CrashReporterConfig& c) { c.owner.clear(); },
           [](CrashReporterConfig& c) { c.endpoint = QUrl(u"http://tracker.example"_s); }}) {
    // Restored at the end of the round, so that each round has one broken setting and the rounds
    // don't mask one another.
    CrashReporterConfig saved = *config_;
    change(*config_);
    CrashIssueReporter reporter = makeReporter();
    EXPECT_FALSE(waitOrThrow(reporter.handle(sampleReport())));
    *config_ = saved;
  }
  EXPECT_TRUE(tracker_.requests.isEmpty());
  // One outcome per round: even when nothing is sent, the callback still has to be told.
  ASSERT_EQ(outcomes_.size(), 3);
  for (const auto& [outcome, url] : outcomes_) EXPECT_EQ(outcome, CrashReportOutcome::Disabled);
}

TEST(CrashIssuePayloadTest, TopFrameTakesTheFirstFrameLineWithoutNumberAndLocation) {
  // The cases cover several blanks after the number, a header line and indentation before the
  // first frame, and an argument list that must stay while the location after it goes. A name of
  // 80 characters becomes 57 plus "...", so 60 in all. A trace without a frame line, or a null
  // one, gives "unknown".
  const struct {
    QString trace;
    QString top;
  } cases[] = {
      {u"#0    main (src/host/main.cpp:42)"_s, u"main"_s},
      {u"some header\n  #3 voxpile::Mixer::render(float*, int) (libvoxpile_app.so+0x2a)\n#4 x"_s,
       u"voxpile::Mixer::render(float*, int)"_s},
      {u"#0 "_s + QString(80, u'f'), QString(57, u'f') + u"..."_s},
      {u"no frames here"_s, u"unknown"_s},
      {QString(), u"unknown"_s},
  };
  for (const auto& c : cases) EXPECT_EQ(topFrame(c.trace), c.top) << c.trace.toStdString();
}

TEST(CrashIssuePayloadTest, ABodyLongerThanTheLimitIsClippedToExactlyTheLimitWithTheMarker) {
  CrashPayloadSources sources;
  sources.logTail = []() -> QCoro::Task<QString> { co_return QString(70'000, u'l'); };
  const CrashIssuePayload payload = waitOrThrow(buildCrashIssuePayload(sampleReport(), sources));
  // The marker counts towards the limit: its 17 characters leave 59,983 for the text before it.
  EXPECT_EQ(payload.body.size(), 60'000);
  EXPECT_TRUE(payload.body.endsWith(u"\n\n... (truncated)"_s));
  // Without package information the version is "unknown".
  EXPECT_TRUE(payload.title.contains(u"\u00B7 unknown \u00B7 Linux"_s)) << payload.title.toStdString();
}

TEST(CrashIssuePayloadTest, QtDetailsGetTheirOwnSectionOnlyWhenTheyAddSomething) {
  ErrorReport report = sampleReport();
  // The blanks at both ends are deliberate; the expected section has them trimmed.
  report.toolkitDetails = u"  exception escaped while Qt delivered MouseButtonRelease to QPushButton "_s;
  CrashPayloadSources sources;
  const QString withDetails = waitOrThrow(buildCrashIssuePayload(report, sources)).body;
  EXPECT_TRUE(withDetails.contains(
      u"\n## Qt error details\n```text\nexception escaped while Qt delivered MouseButtonRelease to QPushButton\n```\n"_s));
  // Details that only repeat the error text add nothing, so the section must disappear along with
  // its heading.
  report.toolkitDetails = report.errorText;
  EXPECT_FALSE(waitOrThrow(buildCrashIssuePayload(report, sources)).body.contains(u"Qt error details"_s));
  // No environment was set in sources; the section stays and says "unavailable" instead of being
  // dropped.
  EXPECT_TRUE(withDetails.contains(u"## Environment\n```text\nunavailable\n```"_s));
}

}  // namespace
}  // namespace voxpile
