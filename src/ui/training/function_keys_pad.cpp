/*
 * Turns the stored key bindings into a grid of buttons that emit their bound operation event when
 * clicked. The form of the labels is a joint decision: a resized key asks its pad, which lets the
 * keys measure themselves and then gives them all the same form. The pad does not watch the
 * settings, so rebuild() has to be called after the bindings change.
 */
#include "ui/training/function_keys_pad.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <algorithm>

#include "contest_run/function_keys.h"
#include "ui/widgets/theme.h"

namespace voxpile::detail {

namespace {

// The outlined information sign: a ring with an "i" in it.
QIcon informationIcon(const QColor& colour) {
  constexpr int kSize = 48;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 4));
  painter.drawEllipse(QRectF(6, 6, kSize - 12, kSize - 12));
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // The stem spans 21.5 to 26.5 across, centred on 24, and starts at 21, which leaves a gap of 3
  // below the dot that ends at 18.
  painter.drawRoundedRect(QRectF(kSize / 2.0 - 2.5, 21, 5, 15), 1.5, 1.5);
  painter.drawEllipse(QPointF(kSize / 2.0, 15), 3, 3);
  return QIcon(pixmap);
}

}  // namespace

FunctionKeyButton::FunctionKeyButton(const QString& keyName, OperationEvent event, QWidget* parent)
    : QPushButton(parent),
      keyName_(keyName),
      label_(keyName + u' ' + operationEventLabel(event)),
      event_(event) {
  setObjectName(QStringLiteral("functionKey"));
  setText(label_);
  setToolTip(QStringLiteral("Send ") + label_);
  setAccessibleName(label_);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(kMinimumSize);
  // Raised: a soft shadow under the key.
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(6);
  shadow->setOffset(0, 1);
  shadow->setColor(QColor(0, 0, 0, 70));
  setGraphicsEffect(shadow);
}

// Measures the full label rather than the text on show, so the answer does not depend on the
// present form. A key 80 wide has room for a label of 64.
bool FunctionKeyButton::fitsOnOneLine() const {
  return fontMetrics().horizontalAdvance(label_) <= width() - kTextInset;
}

void FunctionKeyButton::showOnOneLine(bool oneLine) {
  setText(oneLine ? label_ : keyName_ + u'\n' + operationEventLabel(event_));
}

void FunctionKeyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // One key that became too narrow changes the form of all, so the whole pad is measured again. A
  // key whose direct parent is not a pad decides for itself.
  if (auto* pad = qobject_cast<FunctionKeysPad*>(parentWidget())) {
    pad->fitLabels();
  } else {
    showOnOneLine(fitsOnOneLine());
  }
}

void FunctionKeysPad::fitLabels() {
  // The decision is complete before the first text changes. A pad without keys counts as fitting,
  // and the loop then does nothing.
  const bool allFit = std::all_of(buttons_.begin(), buttons_.end(),
                                  [](const FunctionKeyButton* b) { return b->fitsOnOneLine(); });
  for (FunctionKeyButton* button : buttons_) button->showOnOneLine(allFit);
}

FunctionKeysPad::FunctionKeysPad(const AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), grid_(new QGridLayout), info_(new QToolButton(this)) {
  setFocusPolicy(Qt::NoFocus);

  info_->setObjectName(QStringLiteral("keyboardReference"));
  info_->setToolTip(QStringLiteral("Keyboard reference"));
  info_->setAccessibleName(QStringLiteral("Keyboard reference"));
  info_->setFocusPolicy(Qt::NoFocus);
  info_->setFixedSize(kInfoButtonSize, kInfoButtonSize);
  info_->setIcon(informationIcon(theme::kOnSecondaryContainer));
  info_->setIconSize(QSize(kInfoIconSize, kInfoIconSize));
  connect(info_, &QToolButton::clicked, this, &FunctionKeysPad::keyboardReferenceRequested);

  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(kSpacing);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPanelMargin, 0, kPanelMargin, kPanelMargin);
  row->setSpacing(kSpacing);
  row->addLayout(grid_, 1);
  row->addWidget(info_, 0, Qt::AlignVCenter);
  rebuild();
}

void FunctionKeysPad::rebuild() {
  // Deleting the buttons also removes them from the grid. They go at once, so rebuild() must not
  // run from within a key's own click, which includes slots called directly by operationEvent.
  qDeleteAll(buttons_);
  buttons_.clear();
  // QGridLayout keeps its row and column counts after widgets leave. Without this reset, going
  // from 12 keys to 8 would leave an empty third row taking its share of the height.
  for (int column = 0; column < kButtonsPerRow; ++column) grid_->setColumnStretch(column, 0);
  for (int rowIndex = 0; rowIndex < grid_->rowCount(); ++rowIndex) grid_->setRowStretch(rowIndex, 0);

  const FunctionKeyMap keys = functionKeysFromSettings(settings_);
  const QList<FunctionKeyMap::Binding>& bindings = keys.bindings();
  for (qsizetype i = 0; i < bindings.size(); ++i) {
    const auto& binding = bindings[i];
    auto* button = new FunctionKeyButton(QKeySequence(binding.key).toString(), binding.event, this);
    // The event is copied into the lambda because binding refers to the local key map, which is
    // gone when rebuild() returns.
    connect(button, &QPushButton::clicked, this,
            [this, event = binding.event] { emit operationEvent(event); });
    // Fills row by row: index 5 lands in row 1, column 1.
    const int rowIndex = static_cast<int>(i / kButtonsPerRow);
    const int column = static_cast<int>(i % kButtonsPerRow);
    grid_->addWidget(button, rowIndex, column);
    grid_->setRowStretch(rowIndex, 1);
    // Only columns in use stretch, so three keys share the full width and leave no hole for a
    // fourth.
    grid_->setColumnStretch(column, 1);
    buttons_.append(button);
  }
}

}  // namespace voxpile::detail
