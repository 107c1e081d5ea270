// The objects every training session works with, made once the settings store is open and kept
// until the program exits: the entry fields' input handler, the typed settings, the session
// services bundle and the session owner.
#pragma once

#include <memory>

#include "app/app_services.h"
#include "contest_run/contest_data_manager.h"
#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_manager.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace voxpile {

struct TrainingServices {
  // `app` and `settingsStore` must outlive these services.
  TrainingServices(AppServices& app, SettingsStore& settingsStore);
  ~TrainingServices();

  SettingsStore& settingsStore;
  std::unique_ptr<ContestInputHandler> contestInputHandler;
  std::unique_ptr<AppSettings> appSettings;
  std::unique_ptr<ContestDataManager> contestDataManager;
  std::unique_ptr<ContestManager> contestManager;
};

}  // namespace voxpile
