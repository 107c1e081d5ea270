#include "ui/frame/home_page.h"

#include <QVBoxLayout>

#include "ui/frame/main_page.h"
#include "ui/settings/main_settings.h"
#include "ui/review/past_sessions_dialog.h"
#include "ui/training/qso_operation_area.h"
#include "ui/training/qso_record_table.h"
#include "ui/training/qso_speed_area.h"
#include "ui/review/session_log_exporter.h"
#include "ui/training/time_and_score_area.h"
#include "ui/review/training_review_cubit.h"
#include "ui/review/training_review_overlay.h"

namespace voxpile {

HomeScope::HomeScope(AppScope& app, SettingsStore& store)
    : settingsStore(store),
      contestInputHandler(std::make_unique<ContestInputHandler>()),
      appSettings(std::make_unique<AppSettings>(store)),
      contestDataManager(std::make_unique<ContestDataManager>(
          *app.audioLoader, *app.audioPlayer, *appSettings, *app.database, *app.callsignLoader,
          *app.dxccManager, *contestInputHandler, app.scheduler)),
      contestManager(std::make_unique<ContestManager>(*contestDataManager)) {}

HomeScope::~HomeScope() = default;

HomePage::HomePage(AppScope& app, const AppDeps& deps, ShowErrorToast showError, QWidget* parent)
    : QWidget(parent), scope_(std::make_unique<HomeScope>(app, *deps.settings)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mainPage_ = new MainPage(this);
  layout->addWidget(mainPage_);

  HomeScope& s = *scope_;
  mainPage_->setAreaContent(MainPageArea::QsoLog, new QsoRecordTable(*app.database, *s.contestManager));
  auto* operation = new QsoOperationArea(*s.contestInputHandler, *s.contestManager, *s.appSettings);
  connect(operation, &QsoOperationArea::keyboardReferenceRequested, &mainPage_->cubit(),
          &MainPageCubit::showKeyTips);
  mainPage_->setAreaContent(MainPageArea::QsoOperation, operation);
  mainPage_->setAreaContent(MainPageArea::QsoSpeed,
                            new QsoSpeedArea(*s.contestManager, *s.appSettings, *app.dxccManager,
                                             std::move(showError)));
  mainPage_->setAreaContent(MainPageArea::TimeAndScore, new TimeAndScoreArea(*s.contestManager));
  mainSettings_ =
      new MainSettings(*scope_->appSettings, scope_->settingsStore, *scope_->contestManager,
                       *app.dxccManager, app.diagnostics, app.showToast);
  mainPage_->setAreaContent(MainPageArea::Settings, mainSettings_);
  connect(mainSettings_, &MainSettings::pastSessionsRequested, this, &HomePage::openPastSessions);

  const ContestDataManager& data = *scope_->contestDataManager;
  reviewCubit_ = new TrainingReviewCubit(*scope_->contestManager, data.appDatabase(), this);
  logExporter_ = new SessionLogExporter(data.appDatabase(), data.dxccManager(),
                                        *scope_->appSettings, data.scheduler(),
                                        systemSaveFileDialog(), this);
  reviewOverlay_ = new TrainingReviewOverlay(*reviewCubit_, *scope_->appSettings, logExporter_,
                                             data.scheduler());
  mainPage_->setReviewOverlay(reviewOverlay_);
  // Shown by the next review only.
  reviewOverlay_->hide();
}

PastSessionsDialog* HomePage::openPastSessions() {
  const ContestDataManager& data = *scope_->contestDataManager;
  auto* dialog = new PastSessionsDialog(*scope_->appSettings, logExporter_, data.scheduler(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

HomePage::~HomePage() {
  // The screens and state holders below use the scope's objects, so they go before the scope.
  qDeleteAll(findChildren<QObject*>(Qt::FindDirectChildrenOnly));
}

}  // namespace voxpile
