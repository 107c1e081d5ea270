// Building the program's root in a test: a recording window controller, temporary directories and
// waiting for the start-up outcome.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

#include "app/main_app.h"
#include "app/window_controller.h"
#include "common/manual_scheduler.h"
#include "settings/settings_store.h"

namespace voxpile::apptest {

// Records every call; `failConfigure` makes setSize throw as a broken window system would.
class RecordingWindowController : public WindowController {
 public:
  // Keeps a real controller for the window, so that sizes, opacity, showing and closing take
  // effect as well as being recorded.
  explicit RecordingWindowController(QWidget& window) : real_(window) {}

  // Recorded without being passed to the real controller, like center, setResizable and focus.
  void initialize() override { record(QStringLiteral("initialize")); }
  void setOpacity(double opacity) override {
    record(QStringLiteral("opacity %1").arg(opacity));
    real_.setOpacity(opacity);
  }
  void setSize(QSize size) override {
    record(QStringLiteral("size %1x%2").arg(size.width()).arg(size.height()));
    // Thrown after recording, so a failed call still appears in the list, while the window keeps
    // its size.
    if (failConfigure) throw std::runtime_error("no window manager");
    real_.setSize(size);
  }
  void center() override { record(QStringLiteral("center")); }
  void setResizable(bool) override { record(QStringLiteral("resizable")); }
  void setMinimumSize(QSize size) override {
    record(QStringLiteral("minimum %1x%2").arg(size.width()).arg(size.height()));
    real_.setMinimumSize(size);
  }
  void show() override {
    record(QStringLiteral("show"));
    real_.show();
  }
  void focus() override { record(QStringLiteral("focus")); }
  void close() override {
    record(QStringLiteral("close"));
    real_.close();
  }

  QStringList calls;
  bool failConfigure = false;

 private:
  void record(const QString& call) { calls.append(call); }
  WidgetWindowController real_;
};

// Runs the event loop in slices of up to 10 ms until the condition holds, and returns false once
// the timeout has passed. The timeout is real time, so this suits work that a virtual clock cannot
// move. A condition that already holds returns at once, with no events processed.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// A root over temporary directories and virtual time, with no sound card.
class RootFixture {
 public:
  // The controller takes a reference to the window, so the window must stay declared before it.
  RootFixture() : controller(window) {}

  // The callbacks capture this fixture, so it must outlive the app built from these options.
  MainAppOptions options() {
    MainAppOptions o;
    o.scheduler = &scheduler;
    o.window = &window;
    o.windowController = &controller;
    o.quit = [this] { ++quitCalls; };
    o.forceExit = [this] { ++forceExitCalls; };
    const QString settingsPath = dir.path() + QStringLiteral("/config/settings.json");
    // The store runs on the same virtual clock as the app, so a test moves both with one advance.
    o.openSettings = [this, settingsPath] {
      return std::make_unique<SettingsStore>(settingsPath, scheduler);
    };
    const QString root = dir.path() + QStringLiteral("/data");
    o.databaseRoots = [root]() -> QCoro::Task<QStringList> { co_return QStringList{root}; };
    o.makeAudioDevice = [] { return makeNullAudioDevice(); };
    o.saveFileDialog = [this](SaveFileRequest request) -> QCoro::Task<std::optional<QString>> {
      // The answer is read at the time of the call, so a test may set it after building the
      // options.
      suggestedNames.append(request.suggestedPath);
      // A copy: g++ 12 moves a member named in co_return.
      const std::optional<QString> chosen = saveAnswer;
      co_return chosen;
    };
    return o;
  }

  // Must agree with the data root handed out in options().
  QString databasePath() const {
    return dir.path() + QStringLiteral("/data/db/voxpile_database.sqlite");
  }

  // Returns true for any state other than loading, a failed start included, so the caller still
  // has to check which outcome it got.
  bool waitForOutcome(MainApp& app) {
    return spinUntil([&app] { return !std::holds_alternative<StartupLoading>(app.cubit().state()); });
  }

  // Declared first and so destroyed last: the files stay until the other members are gone.
  QTemporaryDir dir;
  ManualScheduler scheduler;
  QMainWindow window;
  RecordingWindowController controller;
  int quitCalls = 0;
  int forceExitCalls = 0;
  QStringList suggestedNames;
  std::optional<QString> saveAnswer;
};

}  // namespace voxpile::apptest
