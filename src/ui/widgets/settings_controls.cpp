/*
 * Builds the controls of the settings column by laying out, styling and painting Qt widgets, with
 * theme colours for what is drawn by hand. The composite widgets own their parts as children and
 * pass on the user's actions as signals of their own, so values set by the program are not
 * reported back. Dropdowns and the volume slider share one wheel rule, which depends on their
 * focus policy. The session lock works from outside on a whole widget tree and keeps its state in
 * dynamic properties, so the controls need no code for it.
 */
#include "ui/widgets/settings_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

constexpr int kHelperGap = 4;
constexpr int kHelperIndent = 12;
// Set by markLocked() and read by applySessionLock(): the widgets that are disabled, not just kept
// from the focus, while a session runs.
constexpr const char* kLockedProperty = "voxpileSessionLocked";
// Holds the focus policy from before the lock. Its presence alone tells that the widget is locked,
// so it must be removed again on unlock.
constexpr const char* kFocusPolicyProperty = "voxpileFocusPolicyBeforeLock";

QColor withAlpha(QColor colour, double alpha) {
  // Replaces the alpha the colour had, it does not multiply it; the argument is a copy, so the
  // theme colour stays as it is.
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

// Whether the wheel turns `control`: only once it has the focus. Otherwise the event is left to
// the settings column, which scrolls past the control without changing it.
bool wheelTurns(const QWidget& control, QWheelEvent* event) {
  if (control.hasFocus()) return true;
  // An ignored wheel event travels on to the parent widget; left accepted, it would end here and
  // the column would stand still.
  event->ignore();
  return false;
}

}  // namespace

// --- OutlinedField ---------------------------------------------------------------------------

OutlinedField::OutlinedField(const QString& label, QWidget* control, FieldSurface surface,
                             QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(label, this)),
      control_(control),
      helper_(new QLabel(this)) {
  // As a child the control is deleted with this field, and place() can position it in the field's
  // own coordinates.
  control_->setParent(this);
  // A name given to the control before it is handed over wins over the label text.
  if (control_->accessibleName().isEmpty()) control_->setAccessibleName(label);
  label_->setObjectName(QStringLiteral("outlinedFieldLabel"));
  label_->setBuddy(control_);
  // The style sheet paints the label in the colour of the surface and dims it with the control.
  label_->setProperty("surface", surface == FieldSurface::ContainerHigh
                                     ? QStringLiteral("surfaceContainerHigh")
                                     : QStringLiteral("surfaceContainerHighest"));
  label_->setProperty("controlEnabled", true);
  helper_->setObjectName(QStringLiteral("outlinedFieldHelper"));
  helper_->hide();
  control_->installEventFilter(this);
  // The height is fixed to sizeHint(), so whatever changes that hint has to call updateGeometry().
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  label_->adjustSize();
}

// No text hides the helper and gives its room back, while an empty string still shows a blank
// line. The layout learns of the new height through updateGeometry(); place() runs as well because
// no resize event comes when the size stays the same.
void OutlinedField::setHelperText(const std::optional<QString>& text) {
  helper_->setText(text.value_or(QString()));
  helper_->setVisible(text.has_value());
  updateGeometry();
  place();
}

std::optional<QString> OutlinedField::helperText() const {
  // isHidden() tells only whether the helper itself was hidden. isVisible() would also be false
  // while the field or its window is not shown yet, and the text would seem to be missing.
  if (helper_->isHidden()) return std::nullopt;
  return helper_->text();
}

QSize OutlinedField::sizeHint() const {
  const QSize control = control_->sizeHint();
  // The label sticks out above the control by kLabelOverlap. With a control 40 high and a helper
  // 16 high the sum is 40 + kLabelOverlap + 4 + 16.
  int height = control.height() + kLabelOverlap;
  if (!helper_->isHidden()) height += kHelperGap + helper_->sizeHint().height();
  return {control.width(), height};
}

void OutlinedField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool OutlinedField::eventFilter(QObject* watched, QEvent* event) {
  // A disabled control dims its label with it.
  if (watched == control_ && event->type() == QEvent::EnabledChange &&
      label_->property("controlEnabled").toBool() != control_->isEnabled()) {
    label_->setProperty("controlEnabled", control_->isEnabled());
    // A style sheet does not match its property rules again when a property changes; taking the
    // style off and putting it back makes it do so.
    label_->style()->unpolish(label_);
    label_->style()->polish(label_);
  }
  return QWidget::eventFilter(watched, event);
}

void OutlinedField::place() {
  // The control keeps its hinted height even when the field is taller, which leaves the helper's
  // place below it fixed.
  const int controlHeight = control_->sizeHint().height();
  control_->setGeometry(0, kLabelOverlap, width(), controlHeight);
  label_->adjustSize();
  // Centres the label on the control's top edge: a label 16 high starts 8 above it. It is raised
  // afterwards so that its background covers the outline behind the text.
  label_->move(kLabelIndent, kLabelOverlap - label_->height() / 2);
  label_->raise();
  if (!helper_->isHidden()) {
    const int top = kLabelOverlap + controlHeight + kHelperGap;
    helper_->setGeometry(kHelperIndent, top, width() - kHelperIndent, helper_->sizeHint().height());
  }
}

// --- Dropdown --------------------------------------------------------------------------------

Dropdown::Dropdown(QWidget* parent) : QComboBox(parent) {
  // StrongFocus takes the focus by Tab and click but not by wheel. With WheelFocus the first turn
  // would focus the control, and wheelTurns() would then let the wheel change it.
  setFocusPolicy(Qt::StrongFocus);
  // Sizes the box for a few characters instead of its longest item, so a long entry cannot widen
  // the column.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(4);
}

void Dropdown::paintEvent(QPaintEvent* event) {
  // The style draws the box first; the chevron goes on top of it, 10 wide and 5 high, pointing
  // down.
  QComboBox::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = isEnabled() ? theme::kOnSurfaceVariant : withAlpha(theme::kOnSurface, 0.38);
  painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF centre(width() - kChevronInset, height() / 2.0 + 1);
  painter.drawPolyline(
      QList<QPointF>{centre + QPointF(-5, -3), centre + QPointF(0, 2), centre + QPointF(5, -3)});
}

void Dropdown::wheelEvent(QWheelEvent* event) {
  if (wheelTurns(*this, event)) QComboBox::wheelEvent(event);
}

// --- Switch ----------------------------------------------------------------------------------

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Switch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double radius = track.height() / 2;
  const bool on = isChecked();
  const bool enabled = isEnabled();

  QColor trackFill = on ? theme::kPrimary : theme::kSurfaceContainerHighest;
  QColor border = on ? theme::kPrimary : theme::kOutline;
  QColor thumb = on ? theme::kOnPrimary : theme::kOutline;
  // Disabled colours replace the ones chosen above, yet still differ between on and off, so the
  // setting stays readable while locked.
  if (!enabled) {
    trackFill =
        on ? withAlpha(theme::kOnSurface, 0.12) : withAlpha(theme::kSurfaceContainerHighest, 0.12);
    border = withAlpha(theme::kOnSurface, 0.12);
    thumb = on ? theme::kSurface : withAlpha(theme::kOnSurface, 0.38);
  }
  painter.setPen(QPen(border, 2));
  painter.setBrush(trackFill);
  // The pen is 2 wide and centred on its path, so the path moves in by 1 more to keep the whole
  // border inside the track.
  painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

  const double thumbRadius = on ? 12 : 8;
  // The thumb's centre lies one track radius from the end. In a widget 52 by 32 the track runs
  // from 1 to 51 with radius 15, which puts the thumb at 36 when on and at 16 when off.
  const double x = on ? track.right() - radius : track.left() + radius;
  painter.setPen(Qt::NoPen);
  painter.setBrush(thumb);
  painter.drawEllipse(QPointF(x, track.center().y()), thumbRadius, thumbRadius);
  if (hasFocus()) {
    painter.setPen(QPen(theme::kPrimary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }
}

// --- SwitchRow -------------------------------------------------------------------------------

SwitchRow::SwitchRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(title, this)),
      subtitle_(new QLabel(subtitle, this)),
      switch_(new Switch(this)) {
  // The style sheet dims the title while the row is disabled.
  title_->setObjectName(QStringLiteral("switchRowTitle"));
  title_->setProperty("textStyle", QStringLiteral("bodyMedium"));
  subtitle_->setProperty("textStyle", QStringLiteral("bodySmall"));
  subtitle_->setWordWrap(true);
  switch_->setAccessibleName(title);
  switch_->setAccessibleDescription(subtitle);
  setCursor(Qt::PointingHandCursor);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(kTextGap);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, theme::metrics::kSpacingExtraSmall, 0,
                          theme::metrics::kSpacingExtraSmall);
  row->setSpacing(theme::metrics::kSpacingMedium);
  // The texts take all spare width and wrap within it; the switch keeps its own size at the right.
  row->addLayout(texts, 1);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  // clicked() comes from the user's click and from click(), not from setChecked(), so the row's
  // signal stays silent when the program sets the value.
  connect(switch_, &QAbstractButton::clicked, this, &SwitchRow::toggled);
}

void SwitchRow::setSubtitle(const QString& text) { subtitle_->setText(text); }

bool SwitchRow::isChecked() const { return switch_->isChecked(); }

void SwitchRow::setChecked(bool checked) { switch_->setChecked(checked); }

// Makes the whole row a target for the switch. Going through click() gives the same signal as
// pressing the switch itself; a release outside the row, like another button, changes nothing.
void SwitchRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      switch_->isEnabled()) {
    switch_->click();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// --- VolumeSlider ----------------------------------------------------------------------------

namespace {

// Like the dropdowns: the wheel moves the slider only once it has the focus.
class ColumnSlider : public QSlider {
 public:
  ColumnSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void wheelEvent(QWheelEvent* event) override {
    if (wheelTurns(*this, event)) QSlider::wheelEvent(event);
  }
};

}  // namespace

VolumeSlider::VolumeSlider(QWidget* parent)
    : QWidget(parent), slider_(new ColumnSlider(Qt::Horizontal, this)) {
  slider_->setRange(kMinStep, kMaxStep);
  slider_->setSingleStep(1);
  slider_->setPageStep(1);
  // Step 10 is volume 1.0, as one step is a tenth. It is set before the signals are connected, so
  // nothing is reported, and describe() has to be called by hand at the end.
  slider_->setValue(10);
  slider_->setCursor(Qt::PointingHandCursor);
  slider_->setAccessibleName(QStringLiteral("Incoming station audio volume"));
  setAccessibleName(QStringLiteral("Incoming station audio volume"));
  auto* column = new QVBoxLayout(this);
  // The space above the slider is where paintEvent() draws the caption or the bubble.
  column->setContentsMargins(0, kCaptionHeight, 0, 0);
  column->addWidget(slider_);
  // setVolume() blocks the slider, so only the user's moves are reported.
  connect(slider_, &QSlider::valueChanged, this, [this] {
    describe();
    update();
    emit volumeChanged(volume());
  });
  // Pressing and releasing switch between caption and bubble even when the value does not move, so
  // each needs a repaint of its own.
  connect(slider_, &QSlider::sliderPressed, this, qOverload<>(&QWidget::update));
  connect(slider_, &QSlider::sliderReleased, this, qOverload<>(&QWidget::update));
  describe();
}

void VolumeSlider::setVolume(double volume) {
  // Rounds to the nearest step, halves upwards for positive values: 0.75 gives 7.5 and so step 8.
  // The clamp below then keeps it within the slider's range.
  const int step = static_cast<int>(std::lround(volume * 10));
  {
    const QSignalBlocker block(slider_);
    slider_->setValue(std::clamp(step, kMinStep, kMaxStep));
  }
  // With the signals blocked the valueChanged handler does not run, so its description and repaint
  // are done here.
  describe();
  update();
}

// Rounding matters because tenths and hundredths are not exact in binary: 0.29 * 100 falls just
// below 29 and would be cut to 28.
int VolumeSlider::percent(double volume) { return static_cast<int>(std::lround(volume * 100)); }

QString VolumeSlider::valueLabel() const {
  return QStringLiteral("Incoming audio %1%").arg(percent(volume()));
}

void VolumeSlider::describe() {
  // Read out as the value: "<percent> percent".
  slider_->setAccessibleDescription(QStringLiteral("%1 percent").arg(percent(volume())));
}

void VolumeSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

void VolumeSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = theme::font(theme::TextStyle::BodySmall);
  const QColor text = isEnabled() ? theme::kOnSurfaceVariant : withAlpha(theme::kOnSurface, 0.38);
  const QRect caption(4, 0, width() - 8, kCaptionHeight - 4);
  // At rest the name and the percentage stand at the two ends of the caption; during a drag a
  // bubble above the handle shows both instead.
  if (!isDragging()) {
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Incoming audio"));
    painter.drawText(caption, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1%").arg(percent(volume())));
    return;
  }
  // The style alone knows where it draws the handle. QSlider's own way to fill this option is
  // protected, so the fields that decide the handle's place are copied by hand.
  QStyleOptionSlider option;
  option.initFrom(slider_);
  option.orientation = Qt::Horizontal;
  option.minimum = slider_->minimum();
  option.maximum = slider_->maximum();
  option.sliderPosition = slider_->sliderPosition();
  option.sliderValue = slider_->value();
  option.rect = slider_->rect();
  const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &option,
                                                        QStyle::SC_SliderHandle, slider_);
  // The handle's rectangle is in the slider's coordinates; adding the slider's left edge turns it
  // into this widget's.
  const int centreX = slider_->geometry().left() + handle.center().x();
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  const QString label = valueLabel();
  const int bubbleWidth = painter.fontMetrics().horizontalAdvance(label) + 20;
  QRect bubble(0, 0, bubbleWidth, kCaptionHeight - 2);
  bubble.moveCenter(QPoint(centreX, (kCaptionHeight - 2) / 2));
  // Keeps the bubble inside the widget near the ends. At width 200, a bubble 90 wide centred on
  // 190 would start at 146 and is moved back to 110. The inner max keeps the upper bound at 0 or
  // more when the bubble is wider than the widget, as std::clamp requires.
  bubble.moveLeft(std::clamp(bubble.left(), 0, std::max(0, width() - bubble.width())));
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::kInverseSurface);
  painter.drawRoundedRect(bubble, bubble.height() / 2.0, bubble.height() / 2.0);
  painter.setPen(theme::kInverseOnSurface);
  painter.drawText(bubble, Qt::AlignCenter, label);
}

// --- Icons -----------------------------------------------------------------------------------

QIcon settingIcon(SettingIcon kind, const QColor& colour) {
  // The shapes below use fixed coordinates on this 48 by 48 grid, so another size would crop them
  // or leave a margin, not scale them.
  constexpr int kSize = 48;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (kind) {
    case SettingIcon::Keyboard: {
      p.drawRoundedRect(QRectF(5, 12, 38, 25), 4, 4);
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
          // Two rows of five keys, 6 apart: the last one spans 34.5 to 37.9, inside the body that
          // ends at 43.
          p.drawRect(QRectF(10.5 + column * 6, 17 + row * 6, 3.4, 3.4));
        }
      }
      p.drawRoundedRect(QRectF(15, 29.5, 18, 3.4), 1, 1);
      break;
    }
    case SettingIcon::Dice: {
      p.drawRoundedRect(QRectF(8, 8, 32, 32), 6, 6);
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      for (const QPointF pip :
           {QPointF(16, 16), QPointF(32, 16), QPointF(24, 24), QPointF(16, 32), QPointF(32, 32)}) {
        p.drawEllipse(pip, 3, 3);
      }
      break;
    }
    case SettingIcon::History: {
      // A clock face whose ring is open at the top left, with an arrow head, and two hands.
      const QRectF ring(8, 8, 32, 32);
      // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
      // 130 and going 320 clockwise ends at 170, which leaves a gap of 40 degrees for the arrow
      // head.
      p.drawArc(ring, 130 * 16, -320 * 16);
      p.drawLine(QPointF(24, 15), QPointF(24, 24));
      p.drawLine(QPointF(24, 24), QPointF(30, 28));
      p.setPen(Qt::NoPen);
      p.setBrush(colour);
      QPainterPath head;
      head.moveTo(6, 10);
      head.lineTo(16, 13);
      head.lineTo(8, 20);
      head.closeSubpath();
      p.drawPath(head);
      break;
    }
    case SettingIcon::Chart: {
      // Two axes and a line rising across them.
      p.drawPolyline(QList<QPointF>{QPointF(8, 7), QPointF(8, 40), QPointF(41, 40)});
      p.drawPolyline(QList<QPointF>{QPointF(13, 32), QPointF(21, 22), QPointF(28, 27),
                                    QPointF(39, 12)});
      break;
    }
    case SettingIcon::Copy: {
      p.drawRoundedRect(QRectF(16, 14, 22, 27), 3, 3);
      // Only the left and top edges of the rear sheet are drawn, since the front sheet hides the
      // rest.
      p.drawPolyline(
          QList<QPointF>{QPointF(10, 34), QPointF(10, 9), QPointF(12, 7), QPointF(30, 7)});
      break;
    }
    case SettingIcon::Archive: {
      p.drawRoundedRect(QRectF(7, 9, 34, 9), 2, 2);
      // The box has no top line of its own: its sides start at 18, where the lid ends.
      p.drawPolyline(
          QList<QPointF>{QPointF(10, 18), QPointF(10, 39), QPointF(38, 39), QPointF(38, 18)});
      p.drawLine(QPointF(19, 25), QPointF(29, 25));
      break;
    }
    case SettingIcon::Microphone: {
      // A capsule on a cradle and a stand.
      p.drawRoundedRect(QRectF(18, 6, 12, 22), 6, 6);
      // The lower half of the ellipse, from left to right through its lowest point at 34, where
      // the stand begins.
      p.drawArc(QRectF(12, 14, 24, 20), 180 * 16, 180 * 16);
      p.drawLine(QPointF(24, 34), QPointF(24, 41));
      p.drawLine(QPointF(17, 41), QPointF(31, 41));
      break;
    }
  }
  return QIcon(pixmap);
}

// --- Session lock ----------------------------------------------------------------------------

void markLocked(QWidget* widget) { widget->setProperty(kLockedProperty, true); }

// Covers the widgets that exist at the time of the call; one added later is reached by the next
// call. Repeating a call with the same value does no harm to the saved focus policies.
void applySessionLock(QWidget* root, bool running) {
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // findChildren() returns the descendants at every depth but not the root itself.
  widgets.prepend(root);
  for (QWidget* widget : widgets) {
    const bool locked = widget->property(kLockedProperty).toBool();
    const QVariant saved = widget->property(kFocusPolicyProperty);
    if (running) {
      // Saves only once per lock. A second locking call would otherwise store NoFocus over the
      // real policy, and unlocking could not bring it back.
      if (!saved.isValid()) widget->setProperty(kFocusPolicyProperty, int(widget->focusPolicy()));
      widget->setFocusPolicy(Qt::NoFocus);
      // A new focus policy does not take away a focus already held, so it is dropped explicitly.
      if (widget->hasFocus()) widget->clearFocus();
      // Unmarked widgets can still be used with the mouse; they just do not take the focus.
      // Disabling a control inside an OutlinedField also dims its label through the event filter.
      if (locked) widget->setEnabled(false);
    } else {
      if (saved.isValid()) {
        widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(saved.toInt()));
        // Setting an invalid QVariant removes the dynamic property, so the next lock saves the
        // policy afresh.
        widget->setProperty(kFocusPolicyProperty, QVariant());
      }
      // Marked widgets come back enabled whatever they were before the lock; only the focus policy
      // is remembered.
      if (locked) widget->setEnabled(true);
    }
  }
}

}  // namespace voxpile
