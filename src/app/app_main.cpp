#include "app/app_main.h"

#include "app/bootstrap_logging.h"
#include "app/guarded_application.h"
#include "app/main_app.h"
#include "common/fire_and_forget.h"
#include "logging/app_logger.h"
#include "logging/print_hook.h"
#include "logging/stack_trace.h"
#include "ui/theme.h"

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

QCoro::Task<void> boot(QMainWindow& window, WindowController& windowController,
                       std::unique_ptr<MainApp>& root) {
  std::exception_ptr failure;
  try {
    QCoro::Task<LogSession> bootstrapping = bootstrapLogging(Scheduler::system());
    const LogSession session = co_await std::move(bootstrapping);
    hideWindow(windowController);
    theme::loadFonts();
    MainAppOptions options;
    options.window = &window;
    options.windowController = &windowController;
    options.environment = AppEnvironment::fromProcess();
    options.logSession = session;
    root = std::make_unique<MainApp>(std::move(options));
    root->start();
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
  QGuiApplication::setQuitOnLastWindowClosed(false);
  theme::apply(app);

  std::unique_ptr<MainApp> root;
  // Runs once the event loop is up, so that every wait inside it is served by the loop.
  QMetaObject::invokeMethod(
      &app, [&] { fireAndForget(boot(window, windowController, root), QStringLiteral("main")); },
      Qt::QueuedConnection);
  const int status = QApplication::exec();
  root.reset();
  return status;
}

}  // namespace voxpile
