// Filing crash reports on the issue tracker (a GitHub-style REST API): a new issue labelled
// "crash", or a comment on the open issue that already carries the same title.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/error_dispatcher.h"
#include "common/scheduler.h"

namespace voxpile {

// Where reports go. Endpoint and repository come from "crash-reporter.json" in the configuration
// directory; the token from the system keyring or VOXPILE_CRASH_REPORT_TOKEN. The token is sent
// only in the authorization header: it is never logged, shown or written anywhere.
struct CrashReporterConfig {
  QUrl endpoint;
  QString owner;
  QString name;
  QString token;

  bool isComplete() const {
    return endpoint.isValid() && !owner.isEmpty() && !name.isEmpty() && !token.isEmpty();
  }
};

enum class CrashReportOutcome { Disabled, Created, Duplicate, Failed };

struct CrashIssuePayload {
  QString title;
  QString body;
  QString comment;
};

// A non-2xx answer of the issue tracker.
class HttpError : public std::runtime_error {
 public:
  HttpError(int status, const QString& message);
  int status() const { return status_; }

 private:
  int status_;
};

// What a report's text is built from besides the report itself.
struct CrashPayloadSources {
  // "<version>+<build number>"; none when the package information is unavailable.
  std::optional<QString> version;
  // The session header lines of this process's log.
  QStringList environment;
  // The diagnostic summary of the current session, the last 150 lines of its log.
  std::function<QCoro::Task<QString>()> logTail;
};

// The text unchanged when it has at most `limit` UTF-16 code units; otherwise its first
// (limit - marker length, at least 0) code units followed by `marker`.
QString clipText(const QString& text, qsizetype limit, const QString& marker);
// The function of the first "#<n> ..." line of a stack trace, at most 60 characters; "unknown"
// without such a line.
QString topFrame(const QString& stackTrace);
QCoro::Task<CrashIssuePayload> buildCrashIssuePayload(ErrorReport report,
                                                      CrashPayloadSources sources);

// True for https addresses, and for http to a loopback address (a local test server).
bool isAllowedCrashEndpoint(const QUrl& endpoint);

class CrashIssueReporter : public ReportHandler {
 public:
  using ResultCallback = std::function<void(CrashReportOutcome, std::optional<QUrl>)>;
  static constexpr qint64 kStepLimitMs = 15'000;
  static constexpr int kMaxBodyLength = 60'000;
  static constexpr int kMaxTitleLength = 240;

  // `config` is read at each report: a token found after start-up is used from then on.
  CrashIssueReporter(Scheduler& scheduler, std::shared_ptr<const CrashReporterConfig> config,
                     CrashPayloadSources sources, ResultCallback onResult);

  QString name() const override { return QStringLiteral("issue reporter"); }
  // True when the report was filed; false when it was not (not configured, or a failure, which
  // is logged as "crash issue submission failed").
  QCoro::Task<bool> handle(ErrorReport report) override;

 private:
  struct ExistingIssue {
    qint64 number = 0;
    std::optional<QUrl> url;
  };

  QCoro::Task<std::optional<ExistingIssue>> findOpenDuplicate(QString title);
  QCoro::Task<std::optional<QUrl>> createIssue(CrashIssuePayload payload);
  QCoro::Task<void> appendComment(ExistingIssue issue, QString comment);
  // One request with its 15-second step limits; the decoded JSON answer, or none when empty.
  QCoro::Task<std::optional<QJsonValue>> request(QByteArray method, QUrl address,
                                                 std::optional<QJsonValue> body);
  QUrl repositoryAddress(const QString& suffix) const;
  void notify(CrashReportOutcome outcome, std::optional<QUrl> url);
  // `text` with the token taken out, for anything that is logged.
  QString withoutToken(QString text) const;

  Scheduler& scheduler_;
  std::shared_ptr<const CrashReporterConfig> config_;
  CrashPayloadSources sources_;
  ResultCallback onResult_;
};

}  // namespace voxpile
