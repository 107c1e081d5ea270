// The page shown after a successful start-up: the training screen with its settings column, the
// review of the session that ended last and the past sessions. It only shows; the services it is
// given belong to the composition root and outlive it.
#pragma once

#include <QWidget>

#include "ui/frame/home_services.h"
#include "ui/training/run_button.h"
#include "ui/widgets/settings_hooks.h"

namespace voxpile {

class MainPage;
class MainSettings;
class PastSessionsDialog;
class ProgressDialog;
class SessionLogExporter;
class TrainingReviewCubit;
class TrainingReviewOverlay;
class VoiceModeManager;

// The error toast shown when the log or the session's record cannot be written during a session.
inline constexpr char kStorageFailedNotice[] =
    "Contacts cannot be saved: the data folder is full or cannot be written. Contacts marked "
    "NOT SAVED are lost when the program ends.";
inline constexpr qint64 kStorageFailedNoticeMs = 12'000;
// How long the notice a session starts with stays in view.
inline constexpr qint64 kSessionNoticeMs = 8'000;
// How long the toast that says why voice mode went off stays in view.
inline constexpr qint64 kVoiceModeOffToastMs = 10'000;

class HomePage : public QWidget {
  Q_OBJECT

 public:
  // How much the constructor builds: everything, or only the frame of the page, the rest then
  // part by part through buildNextPart() (so that the event loop can turn between the parts).
  enum class Build { AtOnce, PartByPart };

  // `showToast` shows a toast over the window; `showError` an error toast (the run button's
  // settings messages).
  HomePage(HomeServices services, ShowToast showToast, ShowErrorToast showError,
           QWidget* parent = nullptr, Build build = Build::AtOnce);

  // Builds the next part of a page made part by part; false once every part is built.
  bool buildNextPart();
  // Builds whatever parts are left.
  void finishBuilding();

  MainPage* mainPage() const { return mainPage_; }
  // The review of the session that ended last, over the training screen until closed.
  TrainingReviewOverlay* reviewOverlay() const { return reviewOverlay_; }
  // The settings column; its pastSessionsRequested() opens the past sessions dialog.
  MainSettings* mainSettings() const { return mainSettings_; }
  // Voice mode: the push-to-talk key, the microphone and the recogniser.
  VoiceModeManager* voiceMode() const { return voiceMode_; }

 public slots:
  // Opens the "Past sessions" dialog over the window (modal, without blocking the caller) and
  // returns it; it deletes itself when closed.
  PastSessionsDialog* openPastSessions();
  // Opens the "Progress" view over the window (modal, without blocking the caller); it loads the
  // whole history in the background and deletes itself when closed.
  ProgressDialog* openProgress();

 private:
  void buildTrainingScreen(ShowErrorToast showError);
  void buildSettingsColumn(ShowToast showToast);
  void buildReview();

  HomeServices services_;
  ShowToast showToast_;
  ShowErrorToast showError_;
  // The parts built so far, in order: the training screen, the settings column, the review.
  int partsBuilt_ = 0;
  MainPage* mainPage_ = nullptr;
  MainSettings* mainSettings_ = nullptr;
  TrainingReviewCubit* reviewCubit_ = nullptr;
  SessionLogExporter* logExporter_ = nullptr;
  TrainingReviewOverlay* reviewOverlay_ = nullptr;
  VoiceModeManager* voiceMode_ = nullptr;
};

}  // namespace voxpile
