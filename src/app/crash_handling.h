// Crash handling of this program: how the error dispatcher is configured, the release report
// mode that logs each crash and shows the crash report page, the logging handler, where the
// issue reporter's configuration comes from, and the toast that tells how a report went.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/crash_issue_reporter.h"
#include "app/error_dispatcher.h"
#include "common/scheduler.h"

namespace voxpile {

class ToastHost;

// "Unhandled error" at error level in category "crash": error type, platform, the safe device
// parameters, the application parameters, the error and its stack trace when it has a real one.
void logCrashReport(const ErrorReport& report);

// The release report mode: every crash is logged; the crash report page is pushed over what is
// shown unless one is showing already. "Send report" confirms the report, "Close" rejects it.
class CrashReportMode : public ReportMode, public std::enable_shared_from_this<CrashReportMode> {
 public:
  using LogReport = std::function<void(const ErrorReport&)>;

  // `canSendReport` is asked each time a page is made (the token may arrive after start-up).
  CrashReportMode(Scheduler& scheduler, std::function<bool()> canSendReport,
                  LogReport logReport = &logCrashReport);

  void requestAction(const ErrorReport& report, const std::optional<NavigationContext>& context,
                     Decision decide) override;
  bool pageShowing() const { return pageShowing_; }

 private:
  void showPage(const ErrorReport& report, const NavigationContext& context, Decision decide);

  Scheduler& scheduler_;
  std::function<bool()> canSendReport_;
  LogReport logReport_;
  bool pageShowing_ = false;
};

// The development handler after the console: logs the report, then reports success.
class LoggingReportHandler : public ReportHandler {
 public:
  QString name() const override { return QStringLiteral("logging"); }
  QCoro::Task<bool> handle(ErrorReport report) override;
};

// The toast of each outcome: none for `Disabled`; "Crash report submitted" or "Crash report added
// to an existing issue" (with the issue's address, 5 seconds); "Crash report could not be sent"
// as a warning for 6 seconds.
void showReportResult(ToastHost* toasts, CrashReportOutcome outcome, const std::optional<QUrl>& url);

// The reporter's configuration file in the configuration directory: "crash-reporter.json".
QString crashReporterConfigPath();
// Reads endpoint and repository from `path`. Not there, unreadable, malformed, or an endpoint
// that is neither https nor loopback: none (the reason is logged as a warning, never the token).
// A token written in the file is ignored.
std::optional<CrashReporterConfig> readCrashReporterFile(const QString& path);
// The token stored in the system keyring (service "voxpile", key "crash-report-token"); none
// when there is none or the keyring does not answer within `limitMs`.
QCoro::Task<std::optional<QString>> readKeyringToken(Scheduler& scheduler, qint64 limitMs);
// Whether `token` can go into a header as it stands (printable ASCII, no spaces).
bool isUsableToken(const QString& token);

struct ErrorHandlingOptions {
  Scheduler* scheduler = nullptr;
  // Empty: crashReporterConfigPath().
  QString configPath;
  // The token from the environment; none: VOXPILE_CRASH_REPORT_TOKEN as the process has it.
  std::optional<QString> environmentToken;
  // Null: readKeyringToken with a 5-second limit.
  std::function<QCoro::Task<std::optional<QString>>()> keyringToken;
  CrashPayloadSources payloadSources;
  CrashIssueReporter::ResultCallback onReportResult;
};

struct ErrorHandlingConfigs {
  ErrorDispatcherConfig development;
  ErrorDispatcherConfig release;
  // The reporter's configuration; its token may be filled in after this returns.
  std::shared_ptr<CrashReporterConfig> reporter;
};

inline constexpr qint64 kDevelopmentHandlerLimitMs = 5000;
inline constexpr qint64 kReleaseHandlerLimitMs = 30'000;

// Builds both configurations of the error dispatcher and logs "error handling ready". The
// keyring is asked only when the file names an endpoint and a repository and the environment
// gives no token; its answer fills in the token when it comes.
QCoro::Task<ErrorHandlingConfigs> initErrorHandling(ErrorHandlingOptions options);

// The configuration this build runs with: development for debug builds, release otherwise.
const ErrorDispatcherConfig& activeConfig(const ErrorHandlingConfigs& configs);

}  // namespace voxpile
