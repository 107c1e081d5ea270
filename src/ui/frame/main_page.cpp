/*
 * Lays out five framed areas, log and settings above, entry, rate and score below, and lets others
 * fill them through setAreaContent(). The key tips and the review are layers over the whole page:
 * they belong to no layout, so each resize sets their geometry and stackLayers() restores their
 * order. The key tips follow the cubit's state, which reaches onStateChanged() through its signal.
 * The first paint is reported once to whoever waits for the page to be visible.
 */
#include "ui/frame/main_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/training/key_tips.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

QFrame* card(const QString& name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setProperty("card", true);
  frame->setAccessibleName(name);
  // setAreaContent() relies on each frame having this layout.
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  return frame;
}

}  // namespace

MainPage::MainPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("page"));
  setAttribute(Qt::WA_StyledBackground);
  main_ = new QWidget(this);

  auto* column = new QVBoxLayout(main_);
  column->setContentsMargins(kMargins);
  column->setSpacing(kRowGap);

  auto* top = new QHBoxLayout;
  top->setSpacing(kColumnGap);
  areas_[int(MainPageArea::QsoLog)] = card(QStringLiteral("QSO log"), main_);
  // News shows over the log, never over the keys, RUN or the settings.
  SnackBar::setHome(*areas_[int(MainPageArea::QsoLog)]);
  areas_[int(MainPageArea::Settings)] = card(QStringLiteral("Settings"), main_);
  areas_[int(MainPageArea::Settings)]->setFixedWidth(kSettingsWidth);
  // The settings column is a column of cards of its own, standing on the page.
  areas_[int(MainPageArea::Settings)]->setProperty("card", false);
  // Only the log has a stretch factor, so it takes the width that the fixed settings column
  // leaves.
  top->addWidget(areas_[int(MainPageArea::QsoLog)], 1);
  top->addWidget(areas_[int(MainPageArea::Settings)]);
  column->addLayout(top, 1);

  auto* bottomPanel = new QWidget(main_);
  bottomPanel->setObjectName(QStringLiteral("bottomPanel"));
  bottomPanel->setFixedHeight(kBottomHeight);
  auto* bottom = new QHBoxLayout(bottomPanel);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(kColumnGap);
  areas_[int(MainPageArea::QsoOperation)] = card(QStringLiteral("QSO entry"), bottomPanel);
  areas_[int(MainPageArea::QsoSpeed)] = card(QStringLiteral("Rate and run"), bottomPanel);
  areas_[int(MainPageArea::QsoSpeed)]->setFixedWidth(kSpeedWidth);
  areas_[int(MainPageArea::TimeAndScore)] = card(QStringLiteral("Time and score"), bottomPanel);
  areas_[int(MainPageArea::TimeAndScore)]->setFixedWidth(kTimeAndScoreWidth);
  bottom->addWidget(areas_[int(MainPageArea::QsoOperation)], 1);
  bottom->addWidget(areas_[int(MainPageArea::QsoSpeed)]);
  bottom->addWidget(areas_[int(MainPageArea::TimeAndScore)]);
  column->addWidget(bottomPanel);

  connect(&cubit_, &MainPageCubit::changed, this, &MainPage::onStateChanged);
}

QFrame* MainPage::area(MainPageArea which) const { return areas_[int(which)]; }

// Replaces whatever the area held. takeAt() hands over the layout item but not its widget, so the
// two are disposed of separately; the widget goes later, in case it is still handling an event.
void MainPage::setAreaContent(MainPageArea which, QWidget* content) {
  QLayout* layout = area(which)->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) old->deleteLater();
    delete item;
  }
  layout->addWidget(content);
}

// The previous overlay is scheduled for deletion, so `overlay` must be a different widget from the
// one in place.
void MainPage::setReviewOverlay(QWidget* overlay) {
  if (review_) review_->deleteLater();
  review_ = overlay;
  overlay->setParent(this);
  overlay->setGeometry(rect());
  // setParent() hides a widget, so it has to be shown again even if it was visible before.
  overlay->show();
  stackLayers();
}

// Acts only when the wanted state differs from what exists, so a repeated signal neither makes a
// second layer nor removes one twice.
void MainPage::onStateChanged(bool keyTipsVisible) {
  if (keyTipsVisible && !keyTips_) {
    keyTips_ = new KeyTips(this);
    connect(keyTips_, &KeyTips::closeRequested, &cubit_, &MainPageCubit::hideKeyTips);
    keyTips_->setGeometry(rect());
    keyTips_->show();
  } else if (!keyTipsVisible && keyTips_) {
    keyTips_->hide();
    // The request to close comes from a signal of this very widget, so it must not be destroyed
    // before that signal returns. The pointer is cleared at once, so the next request makes a new
    // layer.
    keyTips_->deleteLater();
    keyTips_ = nullptr;
  }
  stackLayers();
}

// The last one raised ends on top, so the review covers the key tips when both are open.
void MainPage::stackLayers() {
  if (keyTips_) keyTips_->raise();
  if (review_) review_->raise();
}

void MainPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The main widget is not in a layout of the page either, so without this it would keep its old
  // size.
  main_->setGeometry(rect());
  if (keyTips_) keyTips_->setGeometry(rect());
  if (review_) review_->setGeometry(rect());
}

void MainPage::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  painter.fillRect(rect(), theme::kSurface);
  if (!drawn_) {
    drawn_ = true;
    // The zero timer emits the signal from the event loop, after this paint event has returned, so
    // slots may show widgets or change the page without doing so in the middle of painting.
    QTimer::singleShot(0, this, &MainPage::firstFrameDrawn);
  }
}

}  // namespace voxpile
