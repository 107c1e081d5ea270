// The page shown after a successful start-up: it makes the objects every session uses, for the
// rest of the program's life, and shows the training screen.
#pragma once

#include <QWidget>
#include <memory>

#include "settings/app_settings.h"
#include "ui/app_scope.h"
#include "ui/main_app_cubit.h"

namespace voxpile {

class MainPage;

// What the home page provides to the screens beneath it.
struct HomeScope {
  explicit HomeScope(AppScope& app, SettingsStore& settingsStore);

  std::unique_ptr<AppSettings> appSettings;
};

class HomePage : public QWidget {
  Q_OBJECT

 public:
  HomePage(AppScope& app, const AppDeps& deps, QWidget* parent = nullptr);
  ~HomePage() override;

  HomeScope& scope() { return *scope_; }
  MainPage* mainPage() const { return mainPage_; }

 private:
  std::unique_ptr<HomeScope> scope_;
  MainPage* mainPage_;
};

}  // namespace voxpile
