#include "app/app_main.h"

#include <cstdio>

#include "app/bootstrap_logging.h"
#include "app/crash_handling.h"
#include "app/fatal_signal.h"
#include "app/guarded_application.h"
#include "app/main_app.h"
#include "app/termination_signals.h"
#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/print_hook.h"
#include "logging/stack_trace.h"
#include "ui/widgets/theme.h"
#include "voxpile/build_info.h"

namespace voxpile {
namespace {

void hideWindow(WindowController& window) {
  try {
    window.initialize();
    window.setOpacity(0);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().warn(u"window hide failed", u"boot", {}, info.text, info.stackTrace);
  }
}

// Crash handling for this process: the configuration of this build, with issue reports built
// from this session's log and their outcome shown as toasts over the frame.
QCoro::Task<std::unique_ptr<ErrorDispatcher>> startErrorHandling(const LogSession& session,
                                                                  QPointer<ToastHost>& toasts) {
  Diagnostics diagnostics;
  diagnostics.session = session;
  ErrorHandlingOptions options;
  options.payloadSources.version = QString::fromLatin1(build_info::kVersion) +
                                   QLatin1Char('+') + QString::fromLatin1(build_info::kBuildNumber);
  options.payloadSources.environment = session.headerLines;
  options.payloadSources.logTail = [diagnostics] {
    return diagnostics.diagnosticSummary(/*currentSessionOnly=*/true, /*tailLines=*/150);
  };
  options.onReportResult = [&toasts](CrashReportOutcome outcome, std::optional<QUrl> url) {
    showReportResult(toasts.data(), outcome, url);
  };
  QCoro::Task<ErrorHandlingConfigs> configuring = initErrorHandling(std::move(options));
  const ErrorHandlingConfigs configs = co_await std::move(configuring);
  auto dispatcher = std::make_unique<ErrorDispatcher>(Scheduler::system(), activeConfig(configs));
  ErrorDispatcher::install(dispatcher.get());
  co_return dispatcher;
}

// The app frame is the navigator crash pages are pushed on.
void registerNavigator(ErrorDispatcher& dispatcher, MainApp& root, QPointer<ToastHost>& toasts) {
  AppFrame& frame = root.frame();
  toasts = &frame.toasts();
  const Diagnostics* diagnostics = &root.diagnostics();
  dispatcher.setNavigationContext(NavigationContext{
      &frame, &frame,
      [diagnostics](QWidget* page) {
        fireAndForget(diagnostics->exportDiagnosticArchive(page), QStringLiteral("export logs"));
      },
      [diagnostics](QWidget* page) {
        fireAndForget(diagnostics->copyDiagnosticSummary(page), QStringLiteral("copy diagnostics"));
      }});
}

QCoro::Task<void> boot(QMainWindow& window, WindowController& windowController,
                       TerminationSignals* terminationSignals, std::unique_ptr<MainApp>& root,
                       std::unique_ptr<ErrorDispatcher>& dispatcher, QPointer<ToastHost>& toasts) {
  std::exception_ptr failure;
  try {
    QCoro::Task<LogSession> bootstrapping = bootstrapLogging(Scheduler::system());
    const LogSession session = co_await std::move(bootstrapping);
    installFatalSignalHandler(session.location.directory + QLatin1Char('/') + kLatestLogFileName);
    hideWindow(windowController);
    try {
      QCoro::Task<std::unique_ptr<ErrorDispatcher>> handling = startErrorHandling(session, toasts);
      dispatcher = co_await std::move(handling);
    } catch (...) {
      // The program still runs without crash handling; errors are then only logged.
      const ErrorInfo info = describeException(std::current_exception());
      log().error(u"error handling setup failed", u"crash", {}, info.text, info.stackTrace);
    }
    MainAppOptions options;
    options.window = &window;
    options.windowController = &windowController;
    options.environment = AppEnvironment::fromProcess();
    options.logSession = session;
    options.terminationSignals = terminationSignals;
    root = std::make_unique<MainApp>(std::move(options));
    root->start();
    if (dispatcher) registerNavigator(*dispatcher, *root, toasts);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    reportUncaughtError(failure);
    QCoreApplication::exit(1);
  }
}

}  // namespace

int appMain(QApplication& app, QMainWindow& window, WindowController& windowController) {
  installPrintHook();
  installUncaughtErrorHandler();
  installTerminateHandler();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  theme::apply(app);

  // From here on a termination signal asks for the exit; one that comes while the program starts
  // is kept until the root can run the exit.
  std::unique_ptr<TerminationSignals> terminationSignals;
  try {
    terminationSignals = std::make_unique<TerminationSignals>();
  } catch (const std::exception& error) {
    // Logging is not ready yet: the console is all there is.
    std::fprintf(stderr, "%s; termination signals end the program at once\n", error.what());
  }
  std::unique_ptr<ErrorDispatcher> dispatcher;
  QPointer<ToastHost> toasts;
  std::unique_ptr<MainApp> root;
  // Runs once the event loop is up, so that every wait inside it is served by the loop.
  QMetaObject::invokeMethod(
      &app,
      [&] {
        fireAndForget(
            boot(window, windowController, terminationSignals.get(), root, dispatcher, toasts),
            QStringLiteral("main"));
      },
      Qt::QueuedConnection);
  const int status = QApplication::exec();
  root.reset();
  ErrorDispatcher::install(nullptr);
  dispatcher.reset();
  return status;
}

}  // namespace voxpile
