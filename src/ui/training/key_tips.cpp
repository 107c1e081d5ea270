/*
 * Covers its area with a translucent scrim and centres a fixed panel on it that lists the entry
 * keys. The constructor turns a constant table into lines of key caps and descriptions, so a new
 * table entry is enough to add a line. The widget neither chooses its own size nor closes itself:
 * its owner sets the area to cover and acts on closeRequested.
 */
#include "ui/training/key_tips.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/rounded_surface.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

// A key cap: the key's name in a box with rounded corners and a one-line outline.
QLabel* keyCap(const QString& name, QWidget* parent) {
  auto* cap = new QLabel(name, parent);
  cap->setObjectName(QStringLiteral("keyCap"));
  cap->setAlignment(Qt::AlignCenter);
  return cap;
}

// One line of the reference. A key given as "+" is drawn as a plain joiner between caps, so the
// plus key itself cannot be listed as a cap.
struct Row {
  QStringList keys;
  QString description;
};

const Row kRows[] = {
    {{QStringLiteral("Tab")}, QStringLiteral("move cursor to next input")},
    {{QStringLiteral("Shift"), QStringLiteral("+"), QStringLiteral("Tab")},
     QStringLiteral("move cursor to previous input")},
    {{QStringLiteral("Space")}, QStringLiteral("toggle between CALL and Exchange")},
    {{QStringLiteral(";")}, QStringLiteral("send his call and exchange (F2 + F5)")},
    {{QStringLiteral("Enter")}, QStringLiteral("submit your record")},
    {{QStringLiteral("Ctrl"), QStringLiteral("+"), QStringLiteral("R")},
     QStringLiteral("start or stop the session (RUN / STOP)")},
};

}  // namespace

KeyTips::KeyTips(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("keyTips"));
  panel_ = new RoundedSurface(theme::metrics::kCornerExtraLarge, this);
  // The panel does not grow with the table. Its margins leave 272 of the 320 in height for the
  // lines and the Close button.
  panel_->setFixedSize(kPanelSize);
  panel_->setAccessibleName(QStringLiteral("Keyboard reference dialog"));

  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(kPanelMargins);
  column->setSpacing(0);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kColumnGap);
  grid->setVerticalSpacing(theme::metrics::kSpacingMedium);
  int line = 0;
  for (const Row& row : kRows) {
    auto* keys = new QHBoxLayout;
    keys->setSpacing(kKeyGap);
    for (const QString& key : row.keys) {
      if (key == u"+") {
        auto* plus = new QLabel(key, panel_);
        plus->setProperty("textStyle", QStringLiteral("labelLarge"));
        keys->addWidget(plus);
      } else {
        keys->addWidget(keyCap(key, panel_));
      }
    }
    // Takes up the spare width, so the caps keep their natural size at the left.
    keys->addStretch(1);
    grid->addLayout(keys, line, 0);
    auto* description = new QLabel(row.description, panel_);
    grid->addWidget(description, line, 1);
    ++line;
  }
  // Spare width goes to the descriptions; the key column stays as wide as its widest combination.
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  column->addStretch(1);
  close_ = new QPushButton(QStringLiteral("Close"), panel_);
  close_->setProperty("variant", QStringLiteral("text"));
  column->addWidget(close_, 0, Qt::AlignRight);
  connect(close_, &QPushButton::clicked, this, &KeyTips::closeRequested);
}

void KeyTips::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor scrim = theme::kScrim;
  // Changes a local copy, so the theme's colour stays as it is. 125 of 255 lets about half of what
  // lies beneath show through.
  scrim.setAlpha(kScrimAlpha);
  painter.fillRect(rect(), scrim);
}

void KeyTips::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // In an area of 1000 by 700 the panel lands at 260, 190. An area smaller than the panel gives
  // negative offsets, which cut it off evenly on both sides.
  panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
}

// The scrim swallows clicks so nothing beneath it reacts.
void KeyTips::mousePressEvent(QMouseEvent* event) { event->accept(); }
// QWidget ignores a release by default and lets it go on to the parent, so it is accepted too.
void KeyTips::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace voxpile
