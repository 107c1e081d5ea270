// The services every screen needs, brought up as boot steps 05 to 11, side by side where one does
// not need another (see run()); the interface fonts are read beside them:
//   05 soloud_init       the audio engine (started first, waited for last; never fails)
//   06 prefs_ready       the settings store, read into memory; then the log level from it
//   07 worker_pool_init  the background worker pool
//   08 db_ready          where the history database lives (may add a warning)
//   09 dxcc_loaded       the DXCC table (a failure only adds a warning)
//   10 callsign_loaded   the callsign pool
//   11 sessions_recovered the reviews of sessions cut short last time (a failure is only logged)
// The outcome is the app frame's state: ready with the settings store and the warnings, or failed
// with the error's text after a fatal "startup failed" line.
#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_services.h"
#include "db/database_location.h"
#include "settings/settings_store.h"
#include "ui/frame/main_app_cubit.h"

namespace voxpile {

inline constexpr QLatin1String kCallsignLookupsUnavailable("Callsign lookups are unavailable.");

class StartupSequence {
 public:
  using OpenSettings = std::function<std::unique_ptr<SettingsStore>()>;
  using PrepareDatabase = std::function<QCoro::Task<DatabaseBootstrap>()>;
  // Reads and registers the interface fonts; a failure leaves the system's font in use.
  using LoadFonts = std::function<QCoro::Task<void>()>;

  // `prepareDatabase` must be the same preparation the services' database waits for.
  StartupSequence(AppServices& services, OpenSettings openSettings,
                  PrepareDatabase prepareDatabase, LoadFonts loadFonts = {});
  ~StartupSequence();

  // Called once the settings store and the interface fonts are in, while the other steps still
  // run: what needs only those can be built then. Not called when the settings fail.
  void onSettingsReady(std::function<void(SettingsStore&)> ready) {
    settingsReady_ = std::move(ready);
  }

  // Starts reading the interface fonts, once; load() waits for them. Called before load() it lets
  // the fonts be read while the window is still being shown.
  void startFonts();

  // Runs the steps and ends by setting `cubit` ready or failed. Never throws.
  QCoro::Task<void> load(MainAppCubit& cubit);

  // The settings store once step 06 has opened it.
  SettingsStore* settings() const { return settings_.get(); }

 private:
  QCoro::Task<void> run(MainAppCubit& cubit);

  AppServices& services_;
  OpenSettings openSettings_;
  PrepareDatabase prepareDatabase_;
  LoadFonts loadFonts_;
  std::optional<QCoro::Task<void>> fonts_;
  std::function<void(SettingsStore&)> settingsReady_;
  std::unique_ptr<SettingsStore> settings_;
};

}  // namespace voxpile
