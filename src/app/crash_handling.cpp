/*
 * Builds the development and release configurations of the error dispatcher and supplies what the
 * release one needs: a report mode that asks through a page, a reader for the JSON configuration
 * file and a keyring lookup for the token. The CrashReporterConfig is the shared state: the issue
 * reporter, the page's can-send check and the keyring coroutine hold the same object, so a late
 * token reaches them all. A crash is logged in requestAction(), waits for the next turn of the
 * scheduler, gets its page in showPage(), and the answer goes back through the Decision callback.
 */
#include "app/crash_handling.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <coroutine>

#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "ui/crash/crash_report_page.h"
#include "ui/frame/page_navigator.h"
#include "ui/widgets/toast_host.h"
#include "voxpile/build_info.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"crash";
constexpr qint64 kKeyringLimitMs = 5000;
constexpr qint64 kSubmittedToastMs = 5000;
constexpr qint64 kFailedToastMs = 6000;
const QString kKeyringService = QStringLiteral("voxpile");
const QString kKeyringKey = QStringLiteral("crash-report-token");
constexpr const char* kTokenVariable = "VOXPILE_CRASH_REPORT_TOKEN";

// A stack trace that came from where the error was made: "#<n> ..." frame lines.
bool isGenuineStackTrace(const QString& trace) {
  // MultilineOption lets ^ match at the start of each line, so a single line such as "#0 main"
  // anywhere in the text is enough. Without one, logCrashReport() passes an empty trace.
  static const QRegularExpression frame(QStringLiteral("^\\s*#\\d+\\s"),
                                        QRegularExpression::MultilineOption);
  return frame.match(trace).hasMatch();
}

void ignoreFile(const QString& path, const QString& reason) {
  log().warn(u"crash reporter configuration ignored", kCategory,
             {{QStringLiteral("file"), path}, {QStringLiteral("reason"), reason}});
}

// One result that arrives later, awaited once, with a limit.
struct Pending {
  // Set by whichever comes first, the keyring's answer or the time limit; the later of the two
  // then returns early from finish().
  bool done = false;
  std::optional<QString> value;
  // Empty until a coroutine suspends. If finish() runs before that, it resumes nobody, and
  // await_ready() lets the coroutine go straight on.
  std::coroutine_handle<> waiter;
  TimerHandle timer;

  void finish(std::optional<QString> result) {
    if (done) return;
    done = true;
    value = std::move(result);
    timer.cancel();
    // The exchange empties the slot, so the handle is resumed at most once. The queued call
    // resumes the coroutine on a later turn of the event loop, not inside the signal or timer
    // callback that called finish().
    if (auto handle = std::exchange(waiter, {})) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
  }
};

// The check in await_ready() and the store in await_suspend() take no lock, so finish() has to run
// on the same thread as the waiting coroutine.
struct PendingAwaiter {
  std::shared_ptr<Pending> pending;
  bool await_ready() const noexcept { return pending->done; }
  void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
  void await_resume() const noexcept {}
};

// Runs detached from initErrorHandling(), so it takes its arguments by value: the coroutine frame
// keeps the configuration and the reading function alive until the answer comes. A missing, empty
// or unusable token leaves the configuration as it was.
QCoro::Task<void> fillTokenFromKeyring(
    std::shared_ptr<CrashReporterConfig> reporter,
    std::function<QCoro::Task<std::optional<QString>>()> keyringToken) {
  QCoro::Task<std::optional<QString>> reading = keyringToken();
  const std::optional<QString> token = co_await std::move(reading);
  if (!token || token->isEmpty()) {
    log().info(u"crash reporter token not found", kCategory);
    co_return;
  }
  if (!isUsableToken(*token)) {
    log().warn(u"crash reporter token from the keyring is not usable", kCategory);
    co_return;
  }
  reporter->token = *token;
  log().info(u"crash reporter ready", kCategory, {{QStringLiteral("token_source"), QStringLiteral("keyring")}});
}

}  // namespace

void logCrashReport(const ErrorReport& report) {
  log().error(u"Unhandled error", kCategory,
              {{QStringLiteral("error_type"), report.errorType},
               {QStringLiteral("platform"), report.platform},
               {QStringLiteral("device"), safeDeviceParameters(report.deviceParameters)},
               {QStringLiteral("application"), report.applicationParameters}},
              report.errorText,
              isGenuineStackTrace(report.stackTrace) ? report.stackTrace : QString());
}

CrashReportMode::CrashReportMode(Scheduler& scheduler, std::function<bool()> canSendReport,
                                 LogReport logReport)
    : scheduler_(scheduler),
      canSendReport_(std::move(canSendReport)),
      logReport_(std::move(logReport)) {}

void CrashReportMode::requestAction(const ErrorReport& report,
                                    const std::optional<NavigationContext>& context,
                                    Decision decide) {
  // Every crash is logged, whether or not a page can be shown for it.
  if (logReport_) logReport_(report);
  // With no context there is nowhere to show a page, and with one showing the user is already
  // being asked. Either way the report is rejected at once, so the caller still gets its answer.
  if (!context || pageShowing_) {
    decide(false);
    return;
  }
  // Set now and not when the page is pushed: a second crash arriving before the timer fires is
  // then rejected and does not open a second page.
  pageShowing_ = true;
  // The lambda keeps the mode alive through shared_from_this(), so a CrashReportMode has to be
  // owned by a shared_ptr; on any other object that call throws.
  scheduler_.singleShot(0, [self = shared_from_this(), report, context = *context, decide] {
    // The context is checked again because the window can go away before this turn runs. No page
    // exists yet whose destruction would reset the flag, so it is reset here.
    if (!context.isMounted() || context.navigator == nullptr) {
      self->pageShowing_ = false;
      decide(false);
      return;
    }
    self->showPage(report, context, decide);
  });
}

void CrashReportMode::showPage(const ErrorReport& report, const NavigationContext& context,
                               Decision decide) {
  const bool canSend = canSendReport_ && canSendReport_();
  auto* page = new CrashReportPage(
      report.errorType + QStringLiteral(": ") + report.errorText, canSend,
      CrashReportActions{[decide] { decide(true); }, [decide] { decide(false); },
                         context.exportLogs, context.copyDiagnostics});
  // The navigator is a raw pointer, so it is used only while the root widget exists; the QPointer
  // becomes null when that widget is destroyed.
  const QPointer<QWidget> root = context.root;
  PageNavigator* navigator = context.navigator;
  QObject::connect(page, &CrashReportPage::finished, page, [root, navigator, page] {
    if (root) navigator->popPage(page);
  });
  // However the page goes, the next crash may show one again; a page that went without an
  // answer rejects its report.
  QObject::connect(page, &QObject::destroyed, [self = shared_from_this(), decide] {
    self->pageShowing_ = false;
    // This also runs after "Send report", when decide(true) has already been called, so a Decision
    // has to let its first answer stand.
    decide(false);
  });
  // Pushed last, when the connections are in place, so that a page closed early still answers its
  // report.
  navigator->pushPage(page);
}

QCoro::Task<bool> LoggingReportHandler::handle(ErrorReport report) {
  logCrashReport(report);
  co_return true;
}

void showReportResult(ToastHost* toasts, CrashReportOutcome outcome,
                      const std::optional<QUrl>& url) {
  // Without a toast host the outcome is dropped; nothing is queued for later.
  if (toasts == nullptr) return;
  const std::optional<QString> address =
      url ? std::optional<QString>(url->toString(QUrl::FullyEncoded)) : std::nullopt;
  switch (outcome) {
    case CrashReportOutcome::Disabled:
      return;
    case CrashReportOutcome::Created:
      toasts->show(ToastKind::Success, QStringLiteral("Crash report submitted"), address,
                   kSubmittedToastMs);
      return;
    case CrashReportOutcome::Duplicate:
      toasts->show(ToastKind::Success, QStringLiteral("Crash report added to an existing issue"),
                   address, kSubmittedToastMs);
      return;
    case CrashReportOutcome::Failed:
      toasts->show(ToastKind::Warning, QStringLiteral("Crash report could not be sent"),
                   QStringLiteral("Export logs from Settings and attach them manually."),
                   kFailedToastMs);
      return;
  }
}

QString crashReporterConfigPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/crash-reporter.json");
}

std::optional<CrashReporterConfig> readCrashReporterFile(const QString& path) {
  QFile file(path);
  // A file that is not there is the ordinary unconfigured state and leaves no log entry, unlike
  // the failures below.
  if (!file.exists()) return std::nullopt;
  if (!file.open(QIODevice::ReadOnly)) {
    ignoreFile(path, QStringLiteral("cannot be read: ") + file.errorString());
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  // Valid JSON can also be an array, which parses without an error, so the object test is needed
  // too.
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    ignoreFile(path, QStringLiteral("not a JSON object"));
    return std::nullopt;
  }
  const QJsonObject object = document.object();
  if (object.contains(QStringLiteral("token"))) {
    // A secret in a plain file is not taken; the rest of the file still counts.
    log().warn(u"crash reporter token in the configuration file ignored", kCategory,
               {{QStringLiteral("file"), path},
                {QStringLiteral("use"), QStringLiteral("the keyring or VOXPILE_CRASH_REPORT_TOKEN")}});
  }
  CrashReporterConfig config;
  config.endpoint = QUrl(object.value(QStringLiteral("endpoint")).toString(), QUrl::StrictMode);
  // A missing or non-text endpoint became an empty, invalid QUrl above and is refused here. Plain
  // http to a loopback IP address passes as well as https.
  if (!isAllowedCrashEndpoint(config.endpoint)) {
    ignoreFile(path, QStringLiteral("endpoint must be an https address"));
    return std::nullopt;
  }
  static const QRegularExpression part(QStringLiteral("^[A-Za-z0-9_.-]+$"));
  const QStringList repository =
      object.value(QStringLiteral("repository")).toString().split(QLatin1Char('/'));
  // "." and ".." match the pattern but have a special meaning as path segments, and both parts end
  // up in the path of the request address.
  const auto valid = [](const QString& text) {
    return part.match(text).hasMatch() && text != u"." && text != u"..";
  };
  // "a/b" splits into two parts and passes; "a" gives one and "a/b/c" three, so both are refused.
  // "/b" gives two, but the empty owner fails the pattern, which wants at least one character.
  if (repository.size() != 2 || !valid(repository[0]) || !valid(repository[1])) {
    ignoreFile(path, QStringLiteral("repository must be written as owner/name"));
    return std::nullopt;
  }
  config.owner = repository[0];
  config.name = repository[1];
  return config;
}

bool isUsableToken(const QString& token) {
  // 1024 characters are still accepted, 1025 are not.
  if (token.isEmpty() || token.size() > 1024) return false;
  for (const QChar c : token) {
    // Lets through 0x21 to 0x7E. Space, control characters such as line breaks, DEL and everything
    // outside ASCII are refused.
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) return false;
  }
  return true;
}

QCoro::Task<std::optional<QString>> readKeyringToken(Scheduler& scheduler, qint64 limitMs) {
  auto pending = std::make_shared<Pending>();
  auto* job = new QKeychain::ReadPasswordJob(kKeyringService);
  job->setAutoDelete(true);
  job->setKey(kKeyringKey);
  // The job deletes itself when done, so it serves as the context of its own connection. This
  // handler holds the Pending strongly, and an answer that comes after the limit finds it done and
  // changes nothing.
  QObject::connect(job, &QKeychain::Job::finished, job, [pending](QKeychain::Job* finished) {
    auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
    if (read->error() != QKeychain::NoError) {
      log().info(u"keyring read failed", kCategory,
                 {{QStringLiteral("reason"), read->errorString()}});
      pending->finish(std::nullopt);
      return;
    }
    pending->finish(read->textData());
  });
  // Pending holds this timer's handle, so the callback refers back to it weakly and does not
  // prolong its life.
  pending->timer = scheduler.singleShot(limitMs, [weak = std::weak_ptr(pending)] {
    if (const auto live = weak.lock()) {
      log().info(u"keyring read failed", kCategory,
                 {{QStringLiteral("reason"), QStringLiteral("no answer in time")}});
      live->finish(std::nullopt);
    }
  });
  // Started only after the key, the handler and the limit are set, so a quick answer cannot be
  // missed.
  job->start();
  PendingAwaiter answered{pending};
  co_await answered;
  co_return pending->value;
}

QCoro::Task<ErrorHandlingConfigs> initErrorHandling(ErrorHandlingOptions options) {
  Scheduler& scheduler = options.scheduler != nullptr ? *options.scheduler : Scheduler::system();
  auto reporter = std::make_shared<CrashReporterConfig>();
  QString tokenSource = QStringLiteral("none");
  const QString path = options.configPath.isEmpty() ? crashReporterConfigPath() : options.configPath;
  // Without a usable file the shared configuration stays at its defaults, and neither the
  // environment nor the keyring is asked for a token.
  if (std::optional<CrashReporterConfig> file = readCrashReporterFile(path)) {
    *reporter = *file;
    const QString environment = options.environmentToken
                                    ? *options.environmentToken
                                    : qEnvironmentVariable(kTokenVariable);
    // A non-empty environment value settles the matter even when it is unusable: it is refused
    // with a warning, the keyring is not asked, and the source stays "none".
    if (!environment.isEmpty()) {
      if (isUsableToken(environment)) {
        reporter->token = environment;
        tokenSource = QStringLiteral("environment");
      } else {
        log().warn(u"crash reporter token from the environment is not usable", kCategory);
      }
    } else {
      std::function<QCoro::Task<std::optional<QString>>()> keyring = options.keyringToken;
      if (!keyring) {
        // The scheduler is captured by reference, so one passed in the options has to outlive the
        // lookup; the report mode and the issue reporter built below are given the same one.
        keyring = [&scheduler] { return readKeyringToken(scheduler, kKeyringLimitMs); };
      }
      // Tells where the token is being looked for, not that one was found; fillTokenFromKeyring()
      // logs the result later.
      tokenSource = QStringLiteral("keyring");
      // Not awaited, so a slow keyring does not hold up start-up for as long as its limit.
      fireAndForget(fillTokenFromKeyring(reporter, std::move(keyring)),
                    QStringLiteral("crash reporter token"));
    }
  }

  ErrorHandlingConfigs configs;
  configs.reporter = reporter;
  configs.development.reportMode = std::make_shared<DialogReportMode>();
  configs.development.handlers = {std::make_shared<ConsoleReportHandler>(),
                                  std::make_shared<LoggingReportHandler>()};
  configs.development.handlerTimeLimitMs = kDevelopmentHandlerLimitMs;
  configs.release.reportMode = std::make_shared<CrashReportMode>(
      scheduler, [reporter] { return reporter->isComplete(); });
  configs.release.handlers = {std::make_shared<CrashIssueReporter>(
      scheduler, reporter, std::move(options.payloadSources), std::move(options.onReportResult))};
  configs.release.handlerTimeLimitMs = kReleaseHandlerLimitMs;

  // The "configuration" field repeats the build mode test of activeConfig(); the two have to
  // change together or the log names the wrong one.
  log().info(u"error handling ready", kCategory,
             {{QStringLiteral("configuration"),
               QString::fromLatin1(build_info::kBuildMode) == u"debug" ? QStringLiteral("development")
                                                                     : QStringLiteral("release")},
              {QStringLiteral("reporter"), reporter->endpoint.isValid()
                                               ? QStringLiteral("configured")
                                               : QStringLiteral("off")},
              {QStringLiteral("token_source"), tokenSource}});
  co_return configs;
}

// The reference points into `configs`, so that object has to outlive its use; do not pass a
// temporary.
const ErrorDispatcherConfig& activeConfig(const ErrorHandlingConfigs& configs) {
  return QString::fromLatin1(build_info::kBuildMode) == u"debug" ? configs.development
                                                                 : configs.release;
}

}  // namespace voxpile
