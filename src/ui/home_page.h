// The page shown after a successful start-up: it makes the objects every session uses, for the
// rest of the program's life, and shows the training screen.
#pragma once

#include <QWidget>
#include <memory>

#include "contest_run/contest_data_manager.h"
#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_manager.h"
#include "contest_run/contest_timer.h"
#include "settings/app_settings.h"
#include "ui/app_scope.h"
#include "ui/main_app_cubit.h"

namespace voxpile {

class MainPage;
class MainSettings;

// What the home page provides to the screens beneath it, made once and kept until the program
// exits: the entry fields, the typed settings, the session services and the session owner.
struct HomeScope {
  HomeScope(AppScope& app, SettingsStore& settingsStore);
  ~HomeScope();

  SettingsStore& settingsStore;
  std::unique_ptr<ContestInputHandler> contestInputHandler;
  std::unique_ptr<AppSettings> appSettings;
  std::unique_ptr<ContestDataManager> contestDataManager;
  std::unique_ptr<ContestManager> contestManager;
  // The session clock: the very timer of the session owner.
  ContestTimer& contestTimer() { return contestManager->contestTimer(); }
};

class HomePage : public QWidget {
  Q_OBJECT

 public:
  HomePage(AppScope& app, const AppDeps& deps, QWidget* parent = nullptr);
  ~HomePage() override;

  HomeScope& scope() { return *scope_; }
  MainPage* mainPage() const { return mainPage_; }
  // The settings column; its pastSessionsRequested() opens the past sessions dialog.
  MainSettings* mainSettings() const { return mainSettings_; }

 private:
  std::unique_ptr<HomeScope> scope_;
  MainPage* mainPage_;
  MainSettings* mainSettings_;
};

}  // namespace voxpile
