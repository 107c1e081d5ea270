#include "ui/training/run_button.h"

#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "contest_type/session_settings_check.h"
#include "ui/widgets/theme.h"

namespace voxpile {

RunBtnCubit::RunBtnCubit(ContestManager& manager, AppSettings& settings, const DxccManager& dxcc,
                         ShowErrorToast showError, QObject* parent)
    : QObject(parent),
      manager_(manager),
      settings_(settings),
      dxcc_(dxcc),
      showError_(std::move(showError)),
      running_(manager.isContestRunning()) {
  connect(&manager_, &ContestManager::isContestRunningStream, this, [this](bool running) {
    if (running == running_) return;
    running_ = running;
    emit changed(running_);
  });
}

void RunBtnCubit::toggleContestRunning() {
  if (const std::optional<QString> problem = sessionSettingsProblem(settings_, dxcc_)) {
    if (showError_) showError_(*problem, kErrorToastMs);
    return;
  }
  if (running_) {
    manager_.stopContest();
  } else {
    fireAndForget(manager_.startContest(), QStringLiteral("ui.runButton"));
  }
}

RunBtn::RunBtn(ContestManager& manager, AppSettings& settings, const DxccManager& dxcc,
               ShowErrorToast showError, QWidget* parent)
    : QPushButton(parent),
      cubit_(new RunBtnCubit(manager, settings, dxcc, std::move(showError), this)) {
  setObjectName(QStringLiteral("runButton"));
  setFixedHeight(kHeight);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QPushButton::clicked, cubit_, &RunBtnCubit::toggleContestRunning);
  connect(cubit_, &RunBtnCubit::changed, this, &RunBtn::render);
  render(cubit_->state());
}

void RunBtn::render(bool running) {
  setText(running ? QStringLiteral("STOP") : QStringLiteral("RUN"));
  const QColor background = running ? theme::kError : theme::kPrimary;
  const QColor text = running ? theme::kOnError : theme::kOnPrimary;
  setStyleSheet(QStringLiteral("QPushButton#runButton { background: %1; color: %2; border: none;"
                               " border-radius: 16px; min-height: %6px; max-height: %6px; %3 }"
                               "QPushButton#runButton:hover { background: %4; }"
                               "QPushButton#runButton:pressed { background: %5; }")
                    .arg(theme::css(background), theme::css(text),
                         theme::css(theme::TextStyle::HeadlineSmall),
                         theme::css(background.lighter(112)), theme::css(background.darker(112)))
                    .arg(kHeight));
}

}  // namespace voxpile
