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
#include "ui/frame/app_scope.h"
#include "ui/frame/main_app_cubit.h"
#include "ui/training/run_button.h"

namespace voxpile {

class MainPage;
class PastSessionsDialog;
class SessionLogExporter;
class TrainingReviewCubit;
class TrainingReviewOverlay;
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
  // `showError` shows an error toast (the run button's settings messages).
  HomePage(AppScope& app, const AppDeps& deps, ShowErrorToast showError, QWidget* parent = nullptr);
  ~HomePage() override;

  HomeScope& scope() { return *scope_; }
  MainPage* mainPage() const { return mainPage_; }
  // The review of the session that ended last, over the training screen until closed.
  TrainingReviewOverlay* reviewOverlay() const { return reviewOverlay_; }
  TrainingReviewCubit* reviewCubit() const { return reviewCubit_; }
  // Writes a session's log to a file (Cabrillo or ADIF) from the review and the past sessions.
  SessionLogExporter* logExporter() const { return logExporter_; }

 public slots:
  // Opens the "Past sessions" dialog over the window (modal, without blocking the caller) and
  // returns it; it deletes itself when closed.
  PastSessionsDialog* openPastSessions();
  // The settings column; its pastSessionsRequested() opens the past sessions dialog.
  MainSettings* mainSettings() const { return mainSettings_; }

 private:
  std::unique_ptr<HomeScope> scope_;
  MainPage* mainPage_;
  TrainingReviewCubit* reviewCubit_;
  SessionLogExporter* logExporter_;
  TrainingReviewOverlay* reviewOverlay_;
  MainSettings* mainSettings_;
};

}  // namespace voxpile
