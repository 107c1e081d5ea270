/*
 * Turns a crash report into an issue on GitHub: it builds the texts, looks for an open issue with
 * the same title, and then comments on that issue or creates a new one. handle() drives these
 * steps, catches what they throw, and tells the outcome through notify(). The three calls to the
 * tracker go through request(), which uses ReplyProgress to follow a reply from sent to answered
 * to finished, with a time limit on each stage. Reply signals, timer and waiting coroutine share
 * that object without a lock, so they have to run on one thread.
 */
#include "app/crash_issue_reporter.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>
#include <chrono>
#include <coroutine>
#include <memory>

#include "logging/app_logger.h"
#include "logging/log_printer.h"
#include "logging/redaction.h"
#include "logging/stack_trace.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"crash";
const QString kPlatform = QStringLiteral("Linux");

QString parametersAsLines(const QVariantMap& parameters) {
  QStringList lines;
  for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {  // sorted by key
    QString value;
    AppLogPrinter::appendText(value, it.value());
    lines.append(it.key() + QLatin1Char('=') + value);
  }
  return lines.join(QLatin1Char('\n'));
}

// The empty line separates the heading from what comes before it, and the text fence asks for the
// content to be shown as it is, line breaks included.
void appendSection(QStringList& lines, const QString& heading, const QString& content) {
  lines.append(QString());
  lines.append(heading);
  lines.append(QStringLiteral("```text"));
  lines.append(content);
  lines.append(QStringLiteral("```"));
}

// A web address from the tracker's answer, when it is text holding an http(s) address.
std::optional<QUrl> webAddress(const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  const QUrl url(value.toString(), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) return std::nullopt;
  return url;
}

std::optional<qint64> integerOf(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // JSON numbers are held as doubles. 42.0 converts to 42 and compares equal; 42.5 is cut to 42,
  // differs, and gives none.
  if (number != double(qint64(number))) return std::nullopt;
  return qint64(number);
}

// How far one reply has come, shared by the reply's signals, the step timer and the waiting
// request.
struct ReplyProgress {
  // The order of the values matters: stages are compared with < and >, so a new one has to be
  // placed where it happens.
  enum Stage { Started, Sent, Answered, Finished };
  Stage stage = Started;
  bool timedOut = false;
  Stage awaited = Started;
  std::coroutine_handle<> waiter;
  TimerHandle timer;

  void reach(Stage reached) {
    // The stage only moves forward, and it may skip. A connection that fails early can go from
    // Started straight to Finished, which satisfies the waits for Sent and Answered too; request()
    // then notices that there is no status code.
    if (reached > stage) stage = reached;
    wakeIfDue();
  }
  void wakeIfDue() {
    // Example: while Answered (2) is awaited, reaching Sent (1) returns here and the coroutine
    // sleeps on. Reaching Finished (3), or a timeout, goes on to wake it.
    if (!waiter || (stage < awaited && !timedOut)) return;
    // Ends this step's limit, so that it cannot fire during the next step.
    timer.cancel();
    // Resumed on a later turn of the loop, never inside the reply's own signal.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [handle = std::exchange(waiter, {})] { handle.resume(); }, Qt::QueuedConnection);
  }
};

struct StageAwaiter {
  std::shared_ptr<ReplyProgress> progress;
  ReplyProgress::Stage stage;
  Scheduler& scheduler;
  qint64 limitMs;

  // A stage that has already been reached or passed costs no wait and starts no timer.
  bool await_ready() const noexcept { return progress->stage >= stage; }
  void await_suspend(std::coroutine_handle<> handle) {
    progress->awaited = stage;
    progress->waiter = handle;
    // Each suspension starts a new timer, so the limit counts from the start of this step, not
    // from the start of the request. ReplyProgress holds the timer's handle, so the callback
    // refers back to it weakly.
    progress->timer = scheduler.singleShot(limitMs, [weak = std::weak_ptr(progress)] {
      if (const auto live = weak.lock()) {
        live->timedOut = true;
        live->wakeIfDue();
      }
    });
  }
  void await_resume() const noexcept {}
};

// Closes a request at once, whatever state it is in.
struct ClientCloser {
  QNetworkAccessManager* manager;
  QNetworkReply* reply;
  // Runs on each way out of request(), whether it returns or throws.
  ~ClientCloser() {
    if (reply != nullptr) {
      // Disconnected before abort(), because abort() emits finished() and would otherwise call the
      // progress handlers during the clean-up.
      QObject::disconnect(reply, nullptr, nullptr, nullptr);
      if (reply->isRunning()) reply->abort();
      // Deletion is left to the event loop, so neither object is destroyed while one of its own
      // signals may still be on the stack.
      reply->deleteLater();
    }
    manager->deleteLater();
  }
};

}  // namespace

HttpError::HttpError(int status, const QString& message)
    : std::runtime_error(message.toStdString()), status_(status) {}

// The marker counts towards the limit: with limit 60 and "...", an 80-character text keeps 57
// characters and comes out at exactly 60. If the limit is shorter than the marker, the result is
// the marker alone.
QString clipText(const QString& text, qsizetype limit, const QString& marker) {
  if (text.size() <= limit) return text;
  return text.left(std::max<qsizetype>(limit - marker.size(), 0)) + marker;
}

// Takes the first line that starts with "#" and strips its number and its source position: "#0
// parse (file.cpp:10)" becomes "parse". A trace without such a line gives "unknown". The result
// goes into the issue title, so a change here also changes which crashes count as the same.
QString topFrame(const QString& stackTrace) {
  static const QRegularExpression framePrefix(QStringLiteral("^#\\d+\\s+"));
  for (const QString& raw : stackTrace.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (!line.startsWith(QLatin1Char('#'))) continue;
    QString frame = line;
    frame.remove(framePrefix);
    // The search starts at index 1, so a cut leaves at least one character of the frame.
    const qsizetype cut = frame.indexOf(QStringLiteral(" ("), 1);
    if (cut > 0) frame.truncate(cut);
    return clipText(frame, 60, QStringLiteral("..."));
  }
  return QStringLiteral("unknown");
}

// Both parameters are taken by value because the coroutine may suspend while the log tail is read,
// and they then live on in its frame.
QCoro::Task<CrashIssuePayload> buildCrashIssuePayload(ErrorReport report,
                                                      CrashPayloadSources sources) {
  const QString version = sources.version.value_or(QStringLiteral("unknown"));
  const QString type = report.errorType;
  // Milliseconds times 1000 gives the microseconds that LogTimestamp is built from here.
  const QString caught = AppLogPrinter::timestamp(LogTimestamp(
      std::chrono::microseconds(report.caught.toMSecsSinceEpoch() * 1000)));
  const QString separator = QStringLiteral(" \u00B7 ");

  CrashIssuePayload payload;
  // findOpenDuplicate() compares whole titles, so the title holds what repeats from one crash to
  // the next and leaves out the time and the error text. Type "E" in version 1.2 failing in parse
  // gives "[crash] E · 1.2 · Linux · parse"; the same crash in version 1.3 gets another title and
  // so an issue of its own.
  payload.title = clipText(QStringLiteral("[crash] ") + type + separator + version + separator +
                               kPlatform + separator + topFrame(report.stackTrace),
                           CrashIssueReporter::kMaxTitleLength, QStringLiteral("..."));

  QStringList lines;
  lines.append(QStringLiteral("<!-- generated by the Voxpile crash reporter -->"));
  lines.append(QString());
  lines.append(QStringLiteral("**Platform:** `") + kPlatform + QLatin1Char('`'));
  lines.append(QStringLiteral("**Version:** `") + version + QLatin1Char('`'));
  lines.append(QStringLiteral("**Error type:** `") + type + QLatin1Char('`'));
  lines.append(QStringLiteral("**Caught (UTC):** `") + caught + QLatin1Char('`'));
  appendSection(lines, QStringLiteral("## Environment"),
                sources.environment.isEmpty() ? QStringLiteral("unavailable")
                                              : sources.environment.join(QLatin1Char('\n')));
  const QVariantMap device = safeDeviceParameters(report.deviceParameters);
  if (!device.isEmpty()) appendSection(lines, QStringLiteral("## Device"), parametersAsLines(device));
  if (!report.applicationParameters.isEmpty()) {
    appendSection(lines, QStringLiteral("## Application"),
                  parametersAsLines(report.applicationParameters));
  }
  appendSection(lines, QStringLiteral("## Error"), report.errorText);
  if (report.toolkitDetails) {
    const QString details = report.toolkitDetails->trimmed();
    // The toolkit's details are added only when they say more than the error text already shown
    // above.
    if (!details.isEmpty() && details != report.errorText) {
      appendSection(lines, QStringLiteral("## Qt error details"), details);
    }
  }
  appendSection(lines, QStringLiteral("## Stack trace"), report.stackTrace);
  // Stays empty when there is no log source; the "Log tail" section is written all the same.
  QString tail;
  if (sources.logTail) {
    QCoro::Task<QString> reading = sources.logTail();
    tail = co_await std::move(reading);
  }
  appendSection(lines, QStringLiteral("## Log tail"), redactText(tail));

  QString body;
  for (const QString& line : lines) body += line + QLatin1Char('\n');
  // Clipping cuts from the end, so the log tail, being the last section, is shortened first. Keep
  // the more important sections ahead of it.
  payload.body =
      clipText(body, CrashIssueReporter::kMaxBodyLength, QStringLiteral("\n\n... (truncated)"));
  payload.comment = QStringLiteral("Also happened on `") + kPlatform + QStringLiteral("` / `") +
                    version + QStringLiteral("` at `") + caught + QStringLiteral("`.");
  co_return payload;
}

bool isAllowedCrashEndpoint(const QUrl& endpoint) {
  if (!endpoint.isValid() || endpoint.host().isEmpty()) return false;
  if (endpoint.scheme() == u"https") return true;
  if (endpoint.scheme() != u"http") return false;
  // QHostAddress parses only numeric addresses and looks nothing up, so plain http to the name
  // "localhost" is refused, while a numeric loopback address passes. Over http the token would
  // travel unencrypted, hence the limit to this machine.
  const QHostAddress address(endpoint.host());
  return address.isLoopback();
}

CrashIssueReporter::CrashIssueReporter(Scheduler& scheduler,
                                       std::shared_ptr<const CrashReporterConfig> config,
                                       CrashPayloadSources sources, ResultCallback onResult)
    : scheduler_(scheduler),
      config_(std::move(config)),
      sources_(std::move(sources)),
      onResult_(std::move(onResult)) {}

QCoro::Task<bool> CrashIssueReporter::handle(ErrorReport report) {
  // Checked for each report and not in the constructor, because the shared configuration can be
  // completed later.
  if (!config_ || !config_->isComplete() || !isAllowedCrashEndpoint(config_->endpoint)) {
    notify(CrashReportOutcome::Disabled, std::nullopt);
    co_return false;
  }
  // Covers building the payload as well as the three calls. The caller learns of a failure from
  // the false result, not from an exception, and nothing is tried again here.
  std::exception_ptr failure;
  try {
    QCoro::Task<CrashIssuePayload> building = buildCrashIssuePayload(std::move(report), sources_);
    const CrashIssuePayload payload = co_await std::move(building);
    QCoro::Task<std::optional<ExistingIssue>> searching = findOpenDuplicate(payload.title);
    const std::optional<ExistingIssue> existing = co_await std::move(searching);
    if (!existing) {
      QCoro::Task<std::optional<QUrl>> creating = createIssue(payload);
      const std::optional<QUrl> url = co_await std::move(creating);
      notify(CrashReportOutcome::Created, url);
      co_return true;
    }
    QCoro::Task<void> commenting = appendComment(*existing, payload.comment);
    co_await std::move(commenting);
    log().info(u"crash report appended to existing issue", kCategory,
               {{QStringLiteral("issue"), existing->number}});
    notify(CrashReportOutcome::Duplicate, existing->url);
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  const ErrorInfo info = describeException(failure);
  // The error text can quote part of the tracker's answer, so the token is cut out of the text and
  // the trace before they are logged.
  log().error(u"crash issue submission failed", kCategory, {}, withoutToken(info.text),
              withoutToken(info.stackTrace));
  notify(CrashReportOutcome::Failed, std::nullopt);
  co_return false;
}

QCoro::Task<std::optional<CrashIssueReporter::ExistingIssue>> CrashIssueReporter::findOpenDuplicate(
    QString title) {
  QUrl address = repositoryAddress(QStringLiteral("/issues"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("state"), QStringLiteral("open"));
  // One request for up to 100 entries is made and no further page is asked for. Pull requests take
  // up places among them.
  query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("100"));
  address.setQuery(query);
  QCoro::Task<std::optional<QJsonValue>> asking = request("GET", address, std::nullopt);
  const std::optional<QJsonValue> answer = co_await std::move(asking);
  // An empty answer, or one that is not a list, counts as no duplicate, and handle() goes on to
  // create an issue.
  if (!answer || !answer->isArray()) co_return std::nullopt;
  for (const QJsonValue& element : answer->toArray()) {
    if (!element.isObject()) continue;
    const QJsonObject issue = element.toObject();
    // The issues list holds pull requests as well; they are never duplicates.
    if (issue.contains(QStringLiteral("pull_request"))) continue;
    const QJsonValue issueTitle = issue.value(QStringLiteral("title"));
    if (!issueTitle.isString() || issueTitle.toString() != title) continue;
    // The number is needed for the comment's address, so an entry without a whole number is passed
    // over. A missing web address is no obstacle; the result then just carries no link.
    const std::optional<qint64> number = integerOf(issue.value(QStringLiteral("number")));
    if (!number) continue;
    co_return ExistingIssue{*number, webAddress(issue.value(QStringLiteral("html_url")))};
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QUrl>> CrashIssueReporter::createIssue(CrashIssuePayload payload) {
  const QJsonObject body{{QStringLiteral("title"), payload.title},
                         {QStringLiteral("body"), payload.body},
                         {QStringLiteral("labels"), QJsonArray{QStringLiteral("crash")}}};
  QCoro::Task<std::optional<QJsonValue>> posting =
      request("POST", repositoryAddress(QStringLiteral("/issues")), QJsonValue(body));
  const std::optional<QJsonValue> answer = co_await std::move(posting);
  // request() has already thrown for a status outside 200 to 299, so an unexpected body costs only
  // the link; handle() still reports the issue as created.
  if (!answer || !answer->isObject()) co_return std::nullopt;
  co_return webAddress(answer->toObject().value(QStringLiteral("html_url")));
}

QCoro::Task<void> CrashIssueReporter::appendComment(ExistingIssue issue, QString comment) {
  const QJsonObject body{{QStringLiteral("body"), comment}};
  QCoro::Task<std::optional<QJsonValue>> posting = request(
      "POST", repositoryAddress(QStringLiteral("/issues/%1/comments").arg(issue.number)),
      QJsonValue(body));
  // The answer's content is not used; a refused comment shows up as an exception from request().
  co_await std::move(posting);
}

// Returns the parsed JSON, or none for a successful answer with an empty body. A timeout, a
// missing status code and malformed JSON throw TracedError; a status outside 200 to 299 throws
// HttpError with the start of the answer.
QCoro::Task<std::optional<QJsonValue>> CrashIssueReporter::request(QByteArray method, QUrl address,
                                                                   std::optional<QJsonValue> body) {
  // A client of its own for each request, closed at once however the request ends.
  auto* manager = new QNetworkAccessManager;
  // A redirect would carry the token elsewhere: it is an answer like any other non-2xx one.
  manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QNetworkRequest request(address);
  request.setRawHeader("authorization", "Bearer " + config_->token.toUtf8());
  request.setRawHeader("user-agent", "voxpile-crash-reporter");
  request.setRawHeader("accept", "application/vnd.github+json");
  request.setRawHeader("content-type", "application/json; charset=utf-8");
  request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
  const QByteArray bytes =
      !body ? QByteArray()
            : (body->isArray() ? QJsonDocument(body->toArray()) : QJsonDocument(body->toObject()))
                  .toJson(QJsonDocument::Compact);

  QNetworkReply* reply = body ? manager->sendCustomRequest(request, method, bytes)
                              : manager->sendCustomRequest(request, method);
  // Made right after the reply, so that an exception from any later line still closes the request.
  // The text is read out of the reply before this object goes.
  const ClientCloser closer{manager, reply};
  auto progress = std::make_shared<ReplyProgress>();
  QObject::connect(reply, &QNetworkReply::requestSent, reply,
                   [progress] { progress->reach(ReplyProgress::Sent); });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                   [progress] { progress->reach(ReplyProgress::Answered); });
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [progress] { progress->reach(ReplyProgress::Finished); });
  // A reply may have finished before the handlers were connected, and its signals are then missed;
  // without this line the first step would wait until its limit.
  if (reply->isFinished()) progress->reach(ReplyProgress::Finished);

  // Connecting and sending, waiting for the answer, reading it: 15 seconds each.
  const std::pair<ReplyProgress::Stage, const char*> steps[] = {
      {ReplyProgress::Sent, "sending the request"},
      {ReplyProgress::Answered, "waiting for the answer"},
      {ReplyProgress::Finished, "reading the answer"}};
  for (const auto& [stage, what] : steps) {
    StageAwaiter reached{progress, stage, scheduler_, kStepLimitMs};
    co_await reached;
    // The stage decides, not the timeout flag: progress made between the timer firing and the
    // queued resume still counts as reached.
    if (progress->stage < stage) {
      throw TracedError(QStringLiteral("issue tracker request timed out after %1 ms while %2")
                            .arg(kStepLimitMs)
                            .arg(QLatin1String(what)));
    }
  }

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status code means that no HTTP answer came, for example because the connection was refused.
  // Tested first, since toInt() would turn the missing value into 0 and report it as a status.
  if (!status.isValid()) {
    throw TracedError(QStringLiteral("issue tracker request failed: ") + reply->errorString());
  }
  const QString text = QString::fromUtf8(reply->readAll());
  const int code = status.toInt();
  if (code < 200 || code > 299) {
    throw HttpError(code, QStringLiteral("GitHub API returned ") + QString::number(code) +
                              QStringLiteral(": ") + clipText(text, 500, QStringLiteral("...")));
  }
  if (text.trimmed().isEmpty()) co_return std::nullopt;
  QJsonParseError parseError{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    throw TracedError(QStringLiteral("issue tracker answer is not JSON: ") +
                      parseError.errorString());
  }
  co_return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QUrl CrashIssueReporter::repositoryAddress(const QString& suffix) const {
  QUrl address = config_->endpoint;
  QString path = address.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  // Keeps a path prefix of the endpoint: "/api/v3/" with owner a, name b and "/issues" gives
  // "/api/v3/repos/a/b/issues". A lone "/" is cut to nothing, so no double slash appears.
  address.setPath(path + QStringLiteral("/repos/") + config_->owner + QLatin1Char('/') +
                  config_->name + suffix);
  address.setQuery(QString());
  address.setFragment(QString());
  return address;
}

// handle() calls this inside its try block after a successful submission, so an exception let out
// here would turn a submitted report into a failed one.
void CrashIssueReporter::notify(CrashReportOutcome outcome, std::optional<QUrl> url) {
  if (!onResult_) return;
  try {
    onResult_(outcome, std::move(url));
  } catch (...) {
    // Showing the outcome is a courtesy; its failure changes nothing about the report.
  }
}

QString CrashIssueReporter::withoutToken(QString text) const {
  // The empty check matters: replacing an empty string would insert the marker between all the
  // characters of the text.
  if (config_ && !config_->token.isEmpty()) {
    text.replace(config_->token, QStringLiteral("[redacted]"));
  }
  return text;
}

}  // namespace voxpile
