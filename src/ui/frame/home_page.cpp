/*
 * Assembles the training page in three parts (the training screen, the settings column, the
 * review), either all at once in the constructor or one per call so the caller can let the event
 * loop turn in between. The order is fixed: the settings column connects to the voice mode object
 * made with the training screen, and the past sessions dialog uses the exporter and cubit made
 * with the review. Parts talk to each other through signals connected here, and they share the
 * services held by the page, which are passed on by reference.
 */
#include "ui/frame/home_page.h"

#include <QVBoxLayout>

#include "audio/listen_again_player.h"
#include "contest_run/contest_manager.h"
#include "ui/frame/main_page.h"
#include "ui/review/past_sessions_dialog.h"
#include "ui/review/progress_dialog.h"
#include "ui/review/session_log_exporter.h"
#include "ui/review/training_review_cubit.h"
#include "ui/review/training_review_overlay.h"
#include "ui/settings/main_settings.h"
#include "ui/training/qso_operation_area.h"
#include "ui/training/qso_record_table.h"
#include "ui/training/qso_speed_area.h"
#include "ui/training/time_and_score_area.h"
#include "ui/widgets/foot_line.h"
#include "ui/settings/options_setting.h"
#include "ui/widgets/snack_bar.h"

namespace voxpile {

HomePage::HomePage(HomeServices services, ShowToast showToast, ShowErrorToast showError,
                   QWidget* parent, Build build)
    : QWidget(parent),
      services_(std::move(services)),
      showToast_(std::move(showToast)),
      showError_(std::move(showError)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mainPage_ = new MainPage(this);
  layout->addWidget(mainPage_);
  // With PartByPart only the empty MainPage exists after this, and the accessors for the settings,
  // voice mode and review return null until their part is built.
  if (build == Build::AtOnce) finishBuilding();
}

// The count picks the part to build, so repeated calls walk through them in order. The first call
// builds part 0 and returns true, the second part 1 and true, the third part 2 and false; a
// further call builds nothing and returns false.
bool HomePage::buildNextPart() {
  switch (partsBuilt_) {
    case 0:
      buildTrainingScreen(showError_);
      break;
    case 1:
      buildSettingsColumn(showToast_);
      break;
    case 2:
      buildReview();
      break;
    default:
      return false;
  }
  ++partsBuilt_;
  return partsBuilt_ < 3;
}

// Continues from the current count, so it can follow earlier buildNextPart() calls without
// building a part twice. The work happens in the loop condition.
void HomePage::finishBuilding() {
  while (buildNextPart()) {
  }
}

void HomePage::buildTrainingScreen(ShowErrorToast showError) {
  HomeServices& s = services_;
  // Each part is made inside the area that shows it: a widget moved to another parent after its
  // style was applied has the whole style sheet matched again, child by child.
  const auto in = [this](MainPageArea which) { return mainPage_->area(which); };
  mainPage_->setAreaContent(MainPageArea::QsoLog, new QsoRecordTable(s.database, s.contestManager,
                                                                     in(MainPageArea::QsoLog)));
  auto* operation = new QsoOperationArea(s.contestInputHandler, s.contestManager, s.settings,
                                         in(MainPageArea::QsoOperation));
  connect(operation, &QsoOperationArea::keyboardReferenceRequested, &mainPage_->cubit(),
          &MainPageCubit::showKeyTips);
  mainPage_->setAreaContent(MainPageArea::QsoOperation, operation);
  voiceMode_ = new VoiceModeManager(
      {s.settings, s.contestManager, s.dxcc, s.makeMicrophone, s.makeRecognizer}, this);
  // What voice mode heard lies across the foot of the QSO log, just above the entry fields: the
  // entry card's height is fixed and the function keys need all of it.
  auto* heard = new FootLine(in(MainPageArea::QsoLog));
  heard->setObjectName(QStringLiteral("voiceHeard"));
  heard->setAccessibleName(QStringLiteral("What voice mode heard"));
  connect(voiceMode_, &VoiceModeManager::heardText, heard, &FootLine::showText);
  // Said once per session, at the first contact or answer the database could not keep.
  connect(&s.contestManager, &ContestManager::storageFailedStream, this,
          [showError](const QString&) {
            showError(QString::fromUtf8(kStorageFailedNotice), kStorageFailedNoticeMs);
          });
  // The storage failure handler above holds its own copy of `showError`, so the parameter can be
  // moved away here, but not earlier.
  mainPage_->setAreaContent(MainPageArea::QsoSpeed,
                            new QsoSpeedArea(s.contestManager, s.settings, s.dxcc,
                                             std::move(showError), in(MainPageArea::QsoSpeed)));
  mainPage_->setAreaContent(MainPageArea::TimeAndScore,
                            new TimeAndScoreArea(s.contestManager, in(MainPageArea::TimeAndScore)));
}

// Needs voiceMode_ from the first part. The toast callback is copied into the handler below, which
// can run long after this call returns.
void HomePage::buildSettingsColumn(ShowToast showToast) {
  HomeServices& s = services_;
  mainSettings_ = new MainSettings(s.settings, s.settingsStore, s.contestManager, s.dxcc,
                                   s.diagnostics, showToast,
                                   mainPage_->area(MainPageArea::Settings));
  mainPage_->setAreaContent(MainPageArea::Settings, mainSettings_);
  connect(mainSettings_, &MainSettings::pastSessionsRequested, this, &HomePage::openPastSessions);
  connect(mainSettings_, &MainSettings::progressRequested, this, &HomePage::openProgress);
  OptionsSetting& options = mainSettings_->optionsSetting();
  connect(&options, &OptionsSetting::voiceModeToggled, voiceMode_, &VoiceModeManager::setOn);
  connect(voiceMode_, &VoiceModeManager::onChanged, &options, &OptionsSetting::showVoiceMode);
  // The connection above reports later changes only, so the option is given the present state once
  // by hand.
  options.showVoiceMode(voiceMode_->isOn());
  connect(voiceMode_, &VoiceModeManager::failed, this, [showToast](const QString& reason) {
    showToast(ToastKind::Error, QStringLiteral("Voice mode is off. ") + reason, kVoiceModeOffToastMs);
  });
}

void HomePage::buildReview() {
  HomeServices& s = services_;
  reviewCubit_ = new TrainingReviewCubit(s.contestManager, s.database, this);
  logExporter_ =
      new SessionLogExporter(s.database, s.dxcc, s.settings, s.scheduler, s.saveFileDialog, this);
  reviewOverlay_ =
      new TrainingReviewOverlay(*reviewCubit_, s.settings, logExporter_, s.scheduler, mainPage_);
  // Without a sound engine the overlay gets no player.
  if (s.audioEngine) {
    reviewOverlay_->setListenAgainPlayer(new ListenAgainPlayer(s.database, s.audioEngine, this));
  }
  mainPage_->setReviewOverlay(reviewOverlay_);
  // Shown by the next review only.
  reviewOverlay_->hide();
  // What a session says when it starts (what a drill drills), at the foot of the QSO log.
  connect(&s.contestManager, &ContestManager::sessionNoticeStream, this,
          [this](const QString& notice) {
            SnackBar::show(*this, notice, services_.scheduler, kSessionNoticeMs);
          });
}

// Needs the review part built, since logExporter_ and reviewCubit_ are null before it. A session
// picked in the dialog goes to the same cubit that feeds the overlay on this page.
PastSessionsDialog* HomePage::openPastSessions() {
  auto* dialog =
      new PastSessionsDialog(services_.settings, logExporter_, services_.scheduler, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &PastSessionsDialog::reviewRequested, reviewCubit_,
          [cubit = reviewCubit_](const TrainingRunReview& review) { cubit->show(review); });
  // open() returns at once, and the returned pointer is valid only until the dialog is closed.
  dialog->open();
  return dialog;
}

ProgressDialog* HomePage::openProgress() {
  AppDatabase& database = services_.database;
  const DxccManager& dxcc = services_.dxcc;
  // The loader captures the services themselves and not the page, so it doesn't depend on the
  // page's lifetime; the references stay valid after this function returns because they name the
  // services, not the local variables.
  auto* dialog =
      new ProgressDialog([&database, &dxcc] { return loadProgressHistory(database, dxcc); }, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

}  // namespace voxpile
