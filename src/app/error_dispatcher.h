// The error dispatcher: every error that nothing else handled ends here. Exceptions that escape
// an event handler (GuardedApplication::notify), fire-and-forget tasks that fail and the failures
// of the program's entry are turned into an ErrorReport; a repetition of the same error within
// 3000 ms is skipped; the report mode then decides what becomes of the report (show it, ask the
// user), and on confirmation the report handlers run one after the other, each within its limit.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/error_report.h"
#include "common/scheduler.h"

namespace voxpile {

class PageNavigator;

// Where the report mode can show something: the root navigator of the window (the app frame)
// and the diagnostics actions its pages offer. The context is mounted while `root` exists.
struct NavigationContext {
  QPointer<QWidget> root;
  PageNavigator* navigator = nullptr;
  std::function<void(QWidget* page)> exportLogs;
  std::function<void(QWidget* page)> copyDiagnostics;

  bool isMounted() const { return !root.isNull(); }
};

// Decides what becomes of a new report: `decide(true)` confirms it (the handlers run),
// `decide(false)` rejects it. Each report is decided at most once.
class ReportMode {
 public:
  using Decision = std::function<void(bool confirmed)>;
  virtual ~ReportMode() = default;
  virtual void requestAction(const ErrorReport& report,
                             const std::optional<NavigationContext>& context, Decision decide) = 0;
};

// Does something with a confirmed report (logs it, files it). A handler runs for a rejected
// report only when it asks to.
class ReportHandler {
 public:
  virtual ~ReportHandler() = default;
  virtual QString name() const = 0;
  // True when the report was handled.
  virtual QCoro::Task<bool> handle(ErrorReport report) = 0;
  virtual bool handleWhenRejected() const { return false; }
};

struct ErrorDispatcherConfig {
  std::shared_ptr<ReportMode> reportMode;
  QList<std::shared_ptr<ReportHandler>> handlers;
  qint64 handlerTimeLimitMs = 0;
  qint64 repeatWindowMs = 3000;
};

class ErrorDispatcher {
 public:
  ErrorDispatcher(Scheduler& scheduler, ErrorDispatcherConfig config);
  ~ErrorDispatcher();
  ErrorDispatcher(const ErrorDispatcher&) = delete;
  ErrorDispatcher& operator=(const ErrorDispatcher&) = delete;

  // The dispatcher caught errors go to; null when none is installed.
  static ErrorDispatcher* instance();
  // Makes `dispatcher` the one caught errors go to (null: none).
  static void install(ErrorDispatcher* dispatcher);

  const ErrorDispatcherConfig& config() const { return config_; }
  void setNavigationContext(std::optional<NavigationContext> context);

  // Takes one caught error; `toolkitDetails` says what Qt was doing when it escaped.
  void reportError(std::exception_ptr error, std::optional<QString> toolkitDetails = std::nullopt);
  // Takes a report that is already built (the same path as reportError).
  void report(ErrorReport report);

 private:
  void decide(const ErrorReport& report, bool confirmed);
  QCoro::Task<void> runHandlers(ErrorReport report, bool confirmed);

  Scheduler& scheduler_;
  ErrorDispatcherConfig config_;
  std::optional<NavigationContext> context_;
  // When each error was last let through, by its identity.
  QHash<QString, qint64> lastReported_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What Qt was delivering when an exception escaped: the event type and the receiver.
QString describeDelivery(const QObject* receiver, const QEvent* event);

// The development report mode: Qt's standard dialog over the window, whose "OK" confirms the
// report and "Cancel" rejects it. Without a window the report is confirmed, so the handlers
// still log it.
class DialogReportMode : public ReportMode {
 public:
  void requestAction(const ErrorReport& report, const std::optional<NavigationContext>& context,
                     Decision decide) override;
};

// The development console handler: the report with its device parameters, application
// parameters and stack trace on stderr.
class ConsoleReportHandler : public ReportHandler {
 public:
  QString name() const override { return QStringLiteral("console"); }
  QCoro::Task<bool> handle(ErrorReport report) override;
};

}  // namespace voxpile
