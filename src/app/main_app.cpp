/*
 * Wires a running program together: it fills unset options with real defaults, builds the services
 * and the start-up sequence, and puts the frame in the window. Start-up progress arrives through
 * the cubit's state; once the settings are loaded the training screen is built out of sight, and
 * the ready state shows it. A failed start-up shows the failure page instead and drops the
 * session's services. Closing the window and termination signals both end in the one exit flow,
 * which asks here for its clean-up steps at that moment. The object must be constructed first and
 * then started, since the frame does not exist before the start.
 */
#include "app/main_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollArea>
#include <QStandardPaths>
#include <QThreadPool>

#include "app/session_save.h"
#include "audio/audio_device.h"
#include "common/fire_and_forget.h"
#include "common/worker_pool.h"
#include "logging/app_logger.h"
#include "logging/log_file_writer.h"
#include "logging/stack_trace.h"
#include "settings/settings_store.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

// Must be called from inside a catch block, because the error it describes is the exception being
// handled at that moment.
void warnWithException(QAnyStringView message, QAnyStringView category, bool asError = false) {
  const ErrorInfo info = describeException(std::current_exception());
  if (asError) {
    log().error(message, category, {}, info.text, info.stackTrace);
  } else {
    log().warn(message, category, {}, info.text, info.stackTrace);
  }
}

// A coroutine of its own rather than a lambda: a step that overruns its limit may outlive the list
// that holds the lambda.
QCoro::Task<void> shutDownAudio(std::shared_ptr<MixerAudioEngine> engine) {
  // An exit during start-up can come before the sound device was opened, in which case there is
  // nothing to shut down. The engine is a by-value parameter, so the coroutine holds its own share
  // of it until it ends.
  if (engine->isInitialized()) engine->shutdown();
  co_return;
}

// The interface fonts, read (unpacked once and kept in the cache directory) and registered on a
// worker: the font database is thread-safe, and its first use reads the system's font
// configuration, which is slow.
QCoro::Task<void> loadInterfaceFonts() {
  QElapsedTimer stopwatch;
  stopwatch.start();
  const QString cacheDir =
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/fonts");
  QCoro::Task<QString> loading = runOnWorkerPool(*QThreadPool::globalInstance(), [cacheDir] {
    return theme::registerFonts(theme::readFonts(cacheDir));
  });
  // A failure on the worker is rethrown here and passes to the start-up sequence, which logs a
  // warning and carries on. The logged duration therefore covers successful loads, and it includes
  // the wait for a free worker.
  const QString family = co_await std::move(loading);
  log().info(u"fonts loaded", u"ui",
             {{QStringLiteral("family"), family}, {QStringLiteral("durMs"), stopwatch.elapsed()}});
}

}  // namespace

// The scheduler reference and the locator are initialised from the options member, so that member
// has to stay declared before them. The defaults are filled in ahead of the services, the start-up
// sequence and the exit flow, which take copies of these callables.
MainApp::MainApp(MainAppOptions options)
    : options_(std::move(options)),
      scheduler_(options_.scheduler != nullptr ? *options_.scheduler : Scheduler::system()),
      locator_(
          options_.databaseRoots ? options_.databaseRoots : DatabaseLocator::Roots(&appDataRoots),
          &documentsPath) {
  if (!options_.prepareDatabase) {
    options_.prepareDatabase = [this] { return locator_.ensureDatabaseReady(); };
  }
  if (!options_.openSettings) {
    options_.openSettings = [this] {
      return std::make_unique<SettingsStore>(SettingsStore::defaultFilePath(), scheduler_);
    };
  }
  if (!options_.loadFonts) options_.loadFonts = &loadInterfaceFonts;
  if (!options_.quit) options_.quit = [] { QCoreApplication::exit(0); };
  if (!options_.forceExit) options_.forceExit = &terminateThisProcess;
  if (!options_.saveFileDialog) options_.saveFileDialog = systemSaveFileDialog();

  services_ = std::make_unique<AppServices>(
      scheduler_, options_.prepareDatabase,
      std::make_shared<MixerAudioEngine>(options_.makeAudioDevice ? options_.makeAudioDevice()
                                                                  : makeSdlAudioDevice()));
  startup_ = std::make_unique<StartupSequence>(*services_, options_.openSettings,
                                               options_.prepareDatabase, options_.loadFonts);
  // The training screen is built while the database and the tables still load.
  startup_->onSettingsReady([this](SettingsStore& settings) { prepareHome(settings); });
  // The toasts are missing from the diagnostics until the start, because they belong to the frame.
  diagnostics_.session = options_.logSession;
  diagnostics_.saveFileDialog = options_.saveFileDialog;
  diagnostics_.dialogParent = options_.window;
  // The steps are passed as a function, not a list: whether a session has to be saved is known
  // when the exit is requested, not now.
  exitFlow_ = std::make_unique<ExitFlow>(
      scheduler_, options_.environment.exitHang,
      ExitFlow::Hooks{[this] { return exitSteps(); }, options_.quit, options_.forceExit});
}

// The window owns the frame as its central widget; deleting the frame here detaches it from the
// window, so it is not deleted twice. The members then go in reverse order of declaration, which
// destroys the session's services before the process's services they refer to.
MainApp::~MainApp() {
  *alive_ = false;
  if (options_.window != nullptr) options_.window->removeEventFilter(this);
  // The screens use the services below, so they go before them.
  delete frame_.data();
}

void MainApp::start() {
  // The fonts are read on a worker while the window is made and shown.
  startup_->startFonts();
  frame_ = new AppFrame(scheduler_);
  diagnostics_.toasts = &frame_->toasts();
  connect(frame_, &AppFrame::copyDiagnosticsRequested, this, [this](QWidget* screen) {
    fireAndForget(diagnostics_.copyDiagnosticSummary(screen), QStringLiteral("copy diagnostics"));
  });
  connect(frame_, &AppFrame::trainingScreenShown, this, [this] {
    log().info(u"training screen shown", u"boot");
    if (options_.environment.startTraining && session_) {
      fireAndForget(session_->contestManager->startContest(), QStringLiteral("test start"));
    }
  });
  connect(frame_, &AppFrame::exportLogsRequested, this, [this](QWidget* screen) {
    fireAndForget(diagnostics_.exportDiagnosticArchive(screen), QStringLiteral("export logs"));
  });
  options_.window->setCentralWidget(frame_);
  options_.window->installEventFilter(this);
  connect(&cubit_, &MainAppCubit::changed, this, &MainApp::onStartupStateChanged);
  // The connection reports later changes, so the state reached by now is handled by hand. While
  // start-up is still loading, neither branch matches and nothing happens.
  onStartupStateChanged(cubit_.state());

  // The reveal follows the first turn of the event loop with the frame in place.
  QMetaObject::invokeMethod(this, &MainApp::revealWindow, Qt::QueuedConnection);
  if (const std::optional<qint64> seconds = options_.environment.closeWindowAfterSeconds) {
    // The option is in seconds and the scheduler takes milliseconds: 3 becomes 3000. The weak
    // pointer expires with this object, so a timer that fires afterwards does nothing.
    scheduler_.singleShot(*seconds * 1000, [this, alive = std::weak_ptr<bool>(alive_)] {
      if (!alive.expired()) closeWindowByTestHook();
    });
  }
  if (options_.environment.logFocus) {
    connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
      // Null means that no widget of the application has the focus any more.
      if (now == nullptr) return;
      const QPoint at = now->mapTo(now->window(), QPoint(0, 0));
      // Also the place in the scrolled content it sits in, which scrolling does not change.
      QPoint inContent = at;
      // A scroll area's content is the child of its viewport, which is the child of the area,
      // hence the look two parents up. The innermost area wins; without one the window position
      // stands. For example, a widget 700 down in content scrolled by 300, in a viewport 50 below
      // the window's top, logs y 450 and content_y 700.
      for (QWidget* content = now; content != nullptr; content = content->parentWidget()) {
        QWidget* viewport = content->parentWidget();
        auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (area != nullptr && area->widget() == content) {
          inContent = now->mapTo(content, QPoint(0, 0));
          break;
        }
      }
      QString name = now->accessibleName();
      if (name.isEmpty()) name = now->objectName();
      log().info(u"focus moved", u"test",
                 {{QStringLiteral("widget"), name},
                  {QStringLiteral("class"), QString::fromLatin1(now->metaObject()->className())},
                  {QStringLiteral("x"), at.x()},
                  {QStringLiteral("y"), at.y()},
                  {QStringLiteral("content_x"), inContent.x()},
                  {QStringLiteral("content_y"), inContent.y()},
                  {QStringLiteral("visible"), now->visibleRegion().isEmpty() ? 0 : 1}});
    });
  }
  if (TerminationSignals* termination = options_.terminationSignals) {
    connect(termination, &TerminationSignals::exitRequested, this, &MainApp::exitOnSignal);
    // Checked after connecting, so a request made before the start is not missed. Should a request
    // arrive both ways, the exit flow ignores the second.
    if (const std::optional<int> early = termination->requested()) exitOnSignal(*early);
  }
  // The services start once the window is on its way to the screen: the reveal was posted first.
  QMetaObject::invokeMethod(
      this, [this] { fireAndForget(startup_->load(cubit_), QStringLiteral("startup")); },
      Qt::QueuedConnection);
}

void MainApp::prepareHome(SettingsStore& settings) {
  // Normally reached twice: when the settings are loaded and again when start-up is ready. The
  // services of the first call are kept, since the screen built then holds references to them.
  if (!session_) session_ = std::make_unique<TrainingServices>(*services_, settings);
  frame_->prepareHome(homeServices());
}

void MainApp::onStartupStateChanged(const StartupState& state) {
  if (const auto* ready = std::get_if<StartupReady>(&state)) {
    // A repeated ready state stops here, which also keeps the save-failure toast from being
    // connected twice.
    if (homeShown_) return;
    homeShown_ = true;
    prepareHome(*ready->deps.settings);
    frame_->showHome(ready->deps.warning, ready->deps.settingsWarning);
    // A change that cannot be saved is said when it happens, once for a spell of failures.
    connect(ready->deps.settings, &SettingsStore::saveFailed, frame_,
            [frame = frame_](const QString& message) {
              if (frame) {
                frame->toasts().show(ToastKind::Warning, QStringLiteral("Settings"), message,
                                     AppFrame::kStartupWarningMs);
              }
            });
  } else if (const auto* failed = std::get_if<StartupFailed>(&state)) {
    // The failure page takes the place of a training screen built meanwhile, and of its services.
    frame_->showFailure(failed->error);
    // Reset after the page change, because the training screen was given references into these
    // services. An exit from now on has no session to save.
    session_.reset();
  }
}

// Needs an existing session. Most of what it returns are references, so the result must not be
// used after the session or the process's services are gone.
HomeServices MainApp::homeServices() {
  TrainingServices& session = *session_;
  return HomeServices{
      .scheduler = scheduler_,
      .database = *services_->database,
      .dxcc = *services_->dxccManager,
      .settingsStore = session.settingsStore,
      .settings = *session.appSettings,
      .contestInputHandler = *session.contestInputHandler,
      .contestManager = *session.contestManager,
      .diagnostics = {[this] { return diagnostics_.diagnosticSummary(); },
                      [this] { return diagnostics_.exportLogArchive(); }},
      .saveFileDialog = options_.saveFileDialog,
      .audioEngine = services_->audioEngine,
  };
}

void MainApp::revealWindow() {
  WindowController& window = *options_.windowController;
  // Configuring and showing are guarded separately: if setting the size throws, centring and the
  // minimum size are skipped, but the window is still shown.
  try {
    window.initialize();
    window.setSize(kWindowSize);
    window.center();
    window.setResizable(true);
    window.setMinimumSize(kMinimumWindowSize);
  } catch (...) {
    warnWithException(u"window configure failed", u"boot");
  }
  try {
    window.setOpacity(1);
    window.show();
    window.focus();
  } catch (...) {
    warnWithException(u"window show failed", u"boot", /*asError=*/true);
  }
}

void MainApp::closeWindowByTestHook() {
  log().warn(u"closing window by test hook", u"exit");
  try {
    // The exit flow is not called directly; it starts when the window receives its close event.
    options_.windowController->close();
  } catch (...) {
    warnWithException(u"test window close failed", u"exit");
  }
}

void MainApp::exitOnSignal(int signal) {
  exitFlow_->requestExit(
      {{QStringLiteral("signal"), TerminationSignals::signalName(signal)}});
}

// The session comes first, while the audio engine is still up, and the log last, so that it takes
// in what the earlier steps wrote. With a session the limits add up to 1500 + 2000 + 1500 = 5000
// ms, exactly the forced-exit time; without one they come to 3500 ms.
QList<ExitStep> MainApp::exitSteps() {
  QList<ExitStep> steps;
  if (TrainingServices* session = session_.get()) {
    steps.append({QStringLiteral("session save"), kSessionSaveLimitMs, [session] {
                    return saveRunningSession(*session->contestManager);
                  }});
  }
  // The step holds a share of the engine, so a shutdown that overruns its limit still has a live
  // engine to work on.
  std::shared_ptr<MixerAudioEngine> engine = services_->audioEngine;
  steps.append(QList<ExitStep>{
      {QStringLiteral("audio deinit"), kAudioDeinitLimitMs,
       [engine] { return shutDownAudio(engine); }},
      {QStringLiteral("log flush"), kLogFlushLimitMs, &flushLogs},
  });
  return steps;
}

bool MainApp::eventFilter(QObject* watched, QEvent* event) {
  // The event is observed, not consumed: the base class returns false and the window goes on to
  // handle its close. Further close events are harmless, as the exit flow acts on the first
  // request.
  if (watched == options_.window && event->type() == QEvent::Close) exitFlow_->requestExit();
  return QObject::eventFilter(watched, event);
}

}  // namespace voxpile
