/*
 * Makes the session objects and fills the page with the training screen. HomePage builds its
 * HomeScope first, then the main page, then the settings column, which is given objects out of
 * that scope.
 */
#include "ui/home_page.h"

#include <QVBoxLayout>

#include "ui/main_page.h"
#include "ui/main_settings.h"

namespace voxpile {

// Members are made in the order the struct declares them, whatever the order here: the data
// manager dereferences contestInputHandler and appSettings, and the contest manager the data
// manager, so each must be declared after what it uses.
HomeScope::HomeScope(AppScope& app, SettingsStore& store)
    : settingsStore(store),
      contestInputHandler(std::make_unique<ContestInputHandler>()),
      appSettings(std::make_unique<AppSettings>(store)),
      contestDataManager(std::make_unique<ContestDataManager>(
          *app.audioLoader, *app.audioPlayer, *appSettings, *app.database, *app.callsignLoader,
          *app.dxccManager, *contestInputHandler, app.scheduler)),
      contestManager(std::make_unique<ContestManager>(*contestDataManager)) {}

HomeScope::~HomeScope() = default;

HomePage::HomePage(AppScope& app, const AppDeps& deps, QWidget* parent)
    : QWidget(parent), scope_(std::make_unique<HomeScope>(app, *deps.settings)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mainPage_ = new MainPage(this);
  layout->addWidget(mainPage_);
  mainSettings_ =
      new MainSettings(*scope_->appSettings, scope_->settingsStore, *scope_->contestManager,
                       *app.dxccManager, app.diagnostics, app.showToast);
  mainPage_->setAreaContent(MainPageArea::Settings, mainSettings_);
}

HomePage::~HomePage() = default;

}  // namespace voxpile
