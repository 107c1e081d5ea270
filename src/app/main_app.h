// The composition root of a running program: it owns the long-lived services, the app frame in
// the main window, the start-up sequence and the exit flow. Everything it needs from outside
// (scheduler, window, directories, the save dialog, how to quit) is handed in, so a test builds
// the same root with a ManualScheduler and temporary directories.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/app_environment.h"
#include "app/app_services.h"
#include "app/diagnostics.h"
#include "app/exit_flow.h"
#include "app/training_services.h"
#include "app/startup_sequence.h"
#include "app/termination_signals.h"
#include "app/window_controller.h"
#include "audio/audio_device.h"
#include "common/scheduler.h"
#include "db/database_location.h"
#include "logging/log_location.h"
#include "ui/frame/app_frame.h"
#include "ui/frame/main_app_cubit.h"

namespace voxpile {

struct MainAppOptions {
  Scheduler* scheduler = nullptr;
  QMainWindow* window = nullptr;
  WindowController* windowController = nullptr;
  AppEnvironment environment;
  std::optional<LogSession> logSession;
  // Null: Qt's save dialog over the window.
  SaveFileDialog saveFileDialog;
  // Null: the event loop ends with status 0.
  std::function<void()> quit;
  // Null: SIGTERM to this process.
  std::function<void()> forceExit;
  // Null: the settings file in the configuration directory.
  StartupSequence::OpenSettings openSettings;
  // Null: the application data, temporary and executable directories.
  DatabaseLocator::Roots databaseRoots;
  // Null: the real database location (through `databaseRoots`). Tests make it fail.
  StartupSequence::PrepareDatabase prepareDatabase;
  // Null: Iosevka from the assets, unpacked once into the cache directory, loaded on the worker
  // pool beside the other start-up steps.
  StartupSequence::LoadFonts loadFonts;
  // Null: the sound card through SDL.
  std::function<std::unique_ptr<AudioDevice>()> makeAudioDevice;
  // Null: termination signals keep their default action. Otherwise each exit request it makes,
  // also one made before the root started, runs the same exit as closing the window.
  TerminationSignals* terminationSignals = nullptr;
};

class MainApp : public QObject {
  Q_OBJECT

 public:
  static constexpr QSize kWindowSize{1280, 720};
  static constexpr QSize kMinimumWindowSize{1024, 650};

  explicit MainApp(MainAppOptions options);
  // The pages go first, then the session's services, then the process's.
  ~MainApp() override;

  // Builds the frame in the window, starts loading, and schedules the window reveal and the
  // test hook's timed close.
  void start();

  AppServices& services() { return *services_; }
  // The session's services, made when start-up succeeds; null before and after a failure.
  TrainingServices* session() { return session_.get(); }
  AppFrame& frame() { return *frame_; }
  MainAppCubit& cubit() { return cubit_; }
  const Diagnostics& diagnostics() const { return diagnostics_; }
  // The clean-up steps an exit runs now, in order.
  QList<ExitStep> exitSteps();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onStartupStateChanged(const StartupState& state);
  HomeServices homeServices();
  // Builds the training screen and its services over `settings`, out of sight; once only.
  void prepareHome(SettingsStore& settings);
  void revealWindow();
  void closeWindowByTestHook();
  void exitOnSignal(int signal);

  MainAppOptions options_;
  Scheduler& scheduler_;
  DatabaseLocator locator_;
  std::unique_ptr<AppServices> services_;
  std::unique_ptr<TrainingServices> session_;
  // The training screen has been shown as the outcome of the start-up.
  bool homeShown_ = false;
  MainAppCubit cubit_;
  std::unique_ptr<StartupSequence> startup_;
  Diagnostics diagnostics_;
  std::unique_ptr<ExitFlow> exitFlow_;
  QPointer<AppFrame> frame_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
