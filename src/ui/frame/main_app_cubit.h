// The start-up state the app frame shows: loading, ready (the training screen) or failed.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <variant>

namespace voxpile {

class SettingsStore;

// What a successful start-up hands to the training screen.
struct AppDeps {
  SettingsStore* settings = nullptr;  // opened, owned by the composition root
  std::optional<QString> warning;     // start-up warnings joined by a line feed
  // The settings file could not be used: what was done with it.
  std::optional<QString> settingsWarning;
};

struct StartupLoading {};
struct StartupReady {
  AppDeps deps;
};
struct StartupFailed {
  QString error;
};
using StartupState = std::variant<StartupLoading, StartupReady, StartupFailed>;

class MainAppCubit : public QObject {
  Q_OBJECT

 public:
  explicit MainAppCubit(QObject* parent = nullptr);

  const StartupState& state() const { return state_; }
  // Loading goes to ready or failed once; a second outcome is refused with std::logic_error.
  void emitReady(AppDeps deps);
  void emitFailed(QString error);

 signals:
  void changed(const voxpile::StartupState& state);

 private:
  void settle(StartupState next);

  StartupState state_;
};

}  // namespace voxpile
