#include "ui/training/run_button.h"

#include <QStyle>

namespace voxpile {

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
  // The style sheet colours the button by this property: primary to run, error to stop.
  const bool changed = property("running").toBool() != running;
  setProperty("running", running);
  if (changed) {
    style()->unpolish(this);
    style()->polish(this);
  }
}

}  // namespace voxpile
