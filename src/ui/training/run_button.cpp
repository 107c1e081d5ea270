/*
 * A push button that shows whether a session runs and asks its cubit to toggle it. A press goes to
 * the cubit, and the look changes only when the cubit signals a new state, so the caption never
 * runs ahead of the session.
 */
#include "ui/training/run_button.h"

#include <QShortcut>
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
  auto* keys = new QShortcut(shortcut(), this);
  keys->setContext(Qt::WindowShortcut);
  connect(keys, &QShortcut::activated, this, [this] {
    // Goes through click(), so the keys take the same path as the mouse.
    if (isEnabled() && isVisible()) click();
  });
  connect(cubit_, &RunBtnCubit::changed, this, &RunBtn::render);
  render(cubit_->state());
}

QKeySequence RunBtn::shortcut() { return QKeySequence(Qt::CTRL | Qt::Key_R); }

void RunBtn::render(bool running) {
  setText(running ? QStringLiteral("STOP") : QStringLiteral("RUN"));
  const QString keys = shortcut().toString(QKeySequence::NativeText);
  setToolTip(running ? QStringLiteral("Stop the session (%1)").arg(keys)
                     : QStringLiteral("Start a session (%1)").arg(keys));
  setAccessibleDescription(toolTip());
  // The style sheet colours the button by this property: primary to run, error to stop.
  const bool changed = property("running").toBool() != running;
  setProperty("running", running);
  // Qt does not re-evaluate property selectors by itself, so the style is applied again, after the
  // property is set. An unset property reads as false, so a first render with false skips this.
  if (changed) {
    style()->unpolish(this);
    style()->polish(this);
  }
}

}  // namespace voxpile
