/*
 * Builds the objects a training session works with from the app's services and the open settings
 * store, which it keeps only by reference.
 */
#include "app/training_services.h"

namespace voxpile {

// Members initialise in header order, so the data manager must stay declared below the input
// handler and settings it dereferences.
TrainingServices::TrainingServices(AppServices& app, SettingsStore& store)
    : settingsStore(store),
      contestInputHandler(std::make_unique<ContestInputHandler>()),
      appSettings(std::make_unique<AppSettings>(store)),
      contestDataManager(std::make_unique<ContestDataManager>(
          *app.audioLoader, *app.audioPlayer, *appSettings, *app.database, *app.callsignLoader,
          *app.dxccManager, *contestInputHandler, app.scheduler)),
      contestManager(std::make_unique<ContestManager>(*contestDataManager)) {}

TrainingServices::~TrainingServices() = default;

}  // namespace voxpile
