/*
 * Passes each caught error through a repeat filter, then a report mode, then the configured
 * handlers in list order. reportError() builds a report and joins report(), which calls decide()
 * directly or through the mode's callback; decide() starts runHandlers() without waiting for it.
 * Callbacks and runs can outlast the dispatcher, so they hold a weak pointer to alive_ and check
 * it before using the object again. The dialog mode and the console handler are implementations
 * that plug into this path.
 */
#include "app/error_dispatcher.h"

#include <QEvent>
#include <QMessageBox>
#include <QMetaEnum>
#include <cstdio>

#include "common/time_limit.h"
#include "logging/app_logger.h"
#include "logging/log_printer.h"
#include "logging/stack_trace.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"crash";

// Not owned. The destructor clears it only when it still points to the dying object, so a
// dispatcher installed later stays in place.
ErrorDispatcher* installedDispatcher = nullptr;

// Taking the handler by value keeps it alive in the coroutine frame until it ends. Its bool result
// is dropped: a handler that returns false is not logged as failed here, only one that throws.
QCoro::Task<void> handleOnce(std::shared_ptr<ReportHandler> handler, ErrorReport report) {
  QCoro::Task<bool> handling = handler->handle(std::move(report));
  co_await std::move(handling);
}

QString asLines(const QVariantMap& parameters) {
  QString out;
  for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
    QString value;
    AppLogPrinter::appendText(value, it.value());
    out += QStringLiteral("  ") + it.key() + QStringLiteral(": ") + value + QLatin1Char('\n');
  }
  return out;
}

}  // namespace

ErrorDispatcher::ErrorDispatcher(Scheduler& scheduler, ErrorDispatcherConfig config)
    : scheduler_(scheduler), config_(std::move(config)) {}

ErrorDispatcher::~ErrorDispatcher() {
  *alive_ = false;
  if (installedDispatcher == this) installedDispatcher = nullptr;
}

ErrorDispatcher* ErrorDispatcher::instance() { return installedDispatcher; }

void ErrorDispatcher::install(ErrorDispatcher* dispatcher) { installedDispatcher = dispatcher; }

void ErrorDispatcher::setNavigationContext(std::optional<NavigationContext> context) {
  context_ = std::move(context);
}

void ErrorDispatcher::reportError(std::exception_ptr error, std::optional<QString> toolkitDetails) {
  report(makeErrorReport(error, std::move(toolkitDetails)));
}

void ErrorDispatcher::report(ErrorReport report) {
  const QString identity = report.identity();
  // With a 3000 ms window, an error let through at 1000 is skipped at 3500 and let through again
  // at 4000. A skipped repetition does not renew the stored time, so a constantly recurring error
  // still gets through once per window.
  const qint64 now = scheduler_.now();
  const auto last = lastReported_.constFind(identity);
  if (last != lastReported_.cend() && now - *last < config_.repeatWindowMs) return;
  lastReported_.insert(identity, now);

  if (!config_.reportMode) {
    decide(report, true);
    return;
  }
  // Shared by all copies of the callback, so a mode that calls back twice has only its first
  // answer counted. The lifetime check comes first, because `this` may be used only while the
  // dispatcher exists.
  auto decided = std::make_shared<bool>(false);
  config_.reportMode->requestAction(
      report, context_,
      [this, alive = std::weak_ptr<bool>(alive_), decided, report](bool confirmed) {
        if (alive.expired() || std::exchange(*decided, true)) return;
        decide(report, confirmed);
      });
}

void ErrorDispatcher::decide(const ErrorReport& report, bool confirmed) {
  // The task gets its own copy of the report, as the caller's reference may end before the
  // handlers do.
  QCoro::Task<void> running = runHandlers(report, confirmed);
  // The runner catches everything itself; the watcher keeps it alive until it ends.
  [](QCoro::Task<void> task) -> QCoro::Task<void> { co_await std::move(task); }(std::move(running));
}

QCoro::Task<void> ErrorDispatcher::runHandlers(ErrorReport report, bool confirmed) {
  const std::weak_ptr<bool> alive = alive_;
  // Copies: the dispatcher may be gone before the last handler ends.
  const QList<std::shared_ptr<ReportHandler>> handlers = config_.handlers;
  const qint64 limit = config_.handlerTimeLimitMs;
  // Refers to the scheduler itself rather than the member, so later handlers need no access to the
  // dispatcher; the scheduler must outlive the run.
  Scheduler& scheduler = scheduler_;
  for (const std::shared_ptr<ReportHandler>& handler : handlers) {
    if (!confirmed && !handler->handleWhenRejected()) continue;
    std::exception_ptr failure;
    try {
      QCoro::Task<void> limited =
          runWithTimeLimit(scheduler, handleOnce(handler, report), limit);
      co_await std::move(limited);
    } catch (...) {
      failure = std::current_exception();
    }
    // One failing handler is logged and the loop goes on to the next.
    if (failure) {
      const ErrorInfo info = describeException(failure);
      log().warn(u"crash report handler failed", kCategory,
                 {{QStringLiteral("handler"), handler->name()}}, info.text, info.stackTrace);
    }
    // Once the dispatcher is destroyed, the handler that was running finishes but the remaining
    // ones are not started.
    if (alive.expired()) co_return;
  }
}

QString describeDelivery(const QObject* receiver, const QEvent* event) {
  QString text = QStringLiteral("exception escaped while Qt delivered ");
  if (event != nullptr) {
    // valueToKey() returns null for types without a name, such as custom event 1001, which then
    // reads "event 1001".
    const char* key = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    text += key != nullptr ? QString::fromLatin1(key)
                           : QStringLiteral("event %1").arg(int(event->type()));
  } else {
    text += QStringLiteral("an event");
  }
  if (receiver != nullptr) {
    text += QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty()) {
      text += QStringLiteral(" \"") + receiver->objectName() + QLatin1Char('"');
    }
  }
  return text;
}

void DialogReportMode::requestAction(const ErrorReport& report,
                                     const std::optional<NavigationContext>& context,
                                     Decision decide) {
  // With no window to show a dialog over, the decision is made before this call returns.
  if (!context || !context->isMounted()) {
    decide(true);
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Unexpected error"),
                              QStringLiteral("An unexpected error occurred. Press OK to log the "
                                             "report or Cancel to dismiss it."),
                              QMessageBox::Ok | QMessageBox::Cancel, context->root->window());
  box->setDetailedText(report.errorType + QStringLiteral(": ") + report.errorText +
                       QStringLiteral("\n\n") + report.stackTrace);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() does not block, so the answer arrives through this signal after requestAction() has
  // returned. Anything but a click on OK counts as a rejection.
  QObject::connect(box, &QMessageBox::finished, box, [decide, box](int) {
    decide(box->clickedButton() == box->button(QMessageBox::Ok));
  });
  box->open();
}

QCoro::Task<bool> ConsoleReportHandler::handle(ErrorReport report) {
  QString text = QStringLiteral("============================== CRASH REPORT ==============================\n");
  text += QStringLiteral("Caught: ") + report.caught.toString(Qt::ISODateWithMs) + QLatin1Char('\n');
  // Device parameters pass through safeDeviceParameters() before they are printed.
  text += QStringLiteral("Device parameters:\n") + asLines(safeDeviceParameters(report.deviceParameters));
  text += QStringLiteral("Application parameters:\n") + asLines(report.applicationParameters);
  text += QStringLiteral("Error: ") + report.errorType + QStringLiteral(": ") + report.errorText +
          QLatin1Char('\n');
  if (!report.stackTrace.isEmpty()) {
    text += QStringLiteral("Stack trace:\n") + report.stackTrace + QLatin1Char('\n');
  }
  text += QStringLiteral("==========================================================================\n");
  // The whole report is built first and written with one call, then flushed so that it is out
  // before the next handler starts.
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
  std::fflush(stderr);
  co_return true;
}

}  // namespace voxpile
