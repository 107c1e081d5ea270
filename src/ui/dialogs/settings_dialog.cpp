/*
 * Builds a modal dialog of fixed size in which a subclass fills the content layout and appends
 * buttons to the action row. The snack bar belongs to no layout: it floats over the content and is
 * positioned by hand, both when a message is shown and when the dialog is resized. A single-shot
 * timer hides it again.
 */
#include "ui/dialogs/settings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widgets/theme.h"

namespace voxpile {

SettingsDialog::SettingsDialog(const QString& title, int contentWidth, QWidget* parent)
    : QDialog(parent),
      title_(new QLabel(title, this)),
      content_(new QVBoxLayout),
      actions_(new QHBoxLayout),
      snackBar_(new QLabel(this)),
      snackTimer_(new QTimer(this)) {
  setWindowTitle(title);
  setModal(true);
  setObjectName(QStringLiteral("settingsDialog"));
  setAttribute(Qt::WA_StyledBackground);
  title_->setProperty("textStyle", QStringLiteral("headlineSmall"));
  title_->setFont(theme::font(theme::TextStyle::HeadlineSmall));

  auto* body = new QWidget(this);
  body->setFixedWidth(contentWidth);
  content_->setContentsMargins(0, 0, 0, 0);
  content_->setSpacing(0);
  body->setLayout(content_);

  actions_->setSpacing(theme::metrics::kSpacingSmall);
  // The stretch comes before any button, so it takes the spare width and pushes the buttons to the
  // right in the order they are added.
  actions_->addStretch(1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargins);
  column->setSpacing(theme::metrics::kSpacingLarge);
  column->addWidget(title_);
  column->addWidget(body);
  column->addSpacing(theme::metrics::kSpacingSmall);
  column->addLayout(actions_);
  // Ties the dialog to the preferred size of its layout: the user cannot resize it, and it follows
  // its content when that grows or shrinks.
  column->setSizeConstraint(QLayout::SetFixedSize);

  snackBar_->setObjectName(QStringLiteral("snackBar"));
  snackBar_->setWordWrap(true);
  snackBar_->hide();
  snackTimer_->setSingleShot(true);
  connect(snackTimer_, &QTimer::timeout, snackBar_, &QLabel::hide);
}

QString SettingsDialog::title() const { return title_->text(); }

QPushButton* SettingsDialog::addAction(const QString& text, ButtonKind kind) {
  auto* button = new QPushButton(text, this);
  button->setProperty(
      "variant", kind == ButtonKind::Filled ? QStringLiteral("filled") : QStringLiteral("text"));
  button->setCursor(Qt::PointingHandCursor);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
  // could then press one of them.
  button->setAutoDefault(false);
  actions_->addWidget(button);
  return button;
}

void SettingsDialog::showSnackBar(const QString& text, int durationMs) {
  snackBar_->setText(text);
  snackBar_->show();
  snackBar_->raise();
  // Must follow show(), because placeSnackBar() does nothing while the bar is hidden.
  placeSnackBar();
  // Starting a running timer restarts it, so a new message gets its full time and is not cut short
  // by the one before.
  snackTimer_->start(durationMs);
}

QString SettingsDialog::snackBarText() const {
  return snackBar_->isHidden() ? QString() : snackBar_->text();
}

void SettingsDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeSnackBar();
}

// The bottom edge is fixed and the bar grows upwards with its text. In a dialog 408 wide the bar
// is 408 - 2 * 16 = 376 wide; with the actions at y = 300 its bottom is at 292, so a height of 40
// puts its top at 252.
void SettingsDialog::placeSnackBar() {
  if (snackBar_->isHidden()) return;
  const int width = this->width() - 2 * kSnackBarInset;
  const int height = snackBar_->heightForWidth(width);
  // Just above the actions, which stay within reach while it shows.
  const int bottom = actions_->geometry().isValid() ? actions_->geometry().top() - kSnackBarGap
                                                    : this->height() - kSnackBarBottomMargin;
  snackBar_->setGeometry(kSnackBarInset, bottom - height, width, height);
}

}  // namespace voxpile
