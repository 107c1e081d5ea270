#include "ui/home_page.h"

#include <QVBoxLayout>

#include "ui/main_page.h"

namespace voxpile {

HomeScope::HomeScope(AppScope&, SettingsStore& settingsStore)
    : appSettings(std::make_unique<AppSettings>(settingsStore)) {}

HomePage::HomePage(AppScope& app, const AppDeps& deps, QWidget* parent)
    : QWidget(parent), scope_(std::make_unique<HomeScope>(app, *deps.settings)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mainPage_ = new MainPage(this);
  layout->addWidget(mainPage_);
}

HomePage::~HomePage() = default;

}  // namespace voxpile
