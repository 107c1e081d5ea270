/*
 * Shows short notices as a stack in the top right corner of another widget. ToastHost::show()
 * creates a Toast, starts its timer and lays out the stack; the timer and the close button both
 * end in dismiss(), which removes the toast and closes the gap. A Toast draws its own card and
 * only asks to be closed, leaving removal to the host. The host covers just the area of its toasts
 * and hides itself when none are left.
 */
#include "ui/widgets/toast_host.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

// Amber for warnings: the one colour the roles do not name.
const QColor kWarningAccent{0x8B, 0x50, 0x00};

// How each kind looks: its accent colour, the sign in its badge and its spoken name.
struct KindLook {
  QColor accent;
  QString glyph;
  QString name;
};

// Error leaves the switch and shares the final return, so a value outside the enum also gets the
// error look.
KindLook lookOf(ToastKind kind) {
  switch (kind) {
    case ToastKind::Success:
      return {theme::kPrimary, QStringLiteral("\u2713"), QStringLiteral("Success")};
    case ToastKind::Warning:
      return {kWarningAccent, QStringLiteral("!"), QStringLiteral("Warning")};
    case ToastKind::Error:
      break;
  }
  return {theme::kError, QStringLiteral("\u00D7"), QStringLiteral("Error")};
}

}  // namespace

Toast::Toast(ToastKind kind, const QString& title, const std::optional<QString>& description,
             QWidget* parent)
    : QFrame(parent), kind_(kind) {
  setObjectName(QStringLiteral("toast"));
  // Keeps the style sheet from filling the background, as paintEvent() draws the card itself.
  setAttribute(Qt::WA_StyledBackground, false);
  setAccessibleName(lookOf(kind).name + QStringLiteral(": ") + title);
  setFixedWidth(ToastHost::kWidth);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding);
  row->setSpacing(theme::metrics::kSpacingSmall);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new QLabel(title, this);
  title_->setProperty("textStyle", QStringLiteral("titleSmall"));
  title_->setWordWrap(true);
  texts->addWidget(title_);
  // Created even without a description, so description() has a label to read; while hidden it
  // takes no room in the layout.
  description_ = new QLabel(description.value_or(QString()), this);
  description_->setProperty("textStyle", QStringLiteral("bodySmall"));
  description_->setWordWrap(true);
  description_->setVisible(description.has_value() && !description->isEmpty());
  texts->addWidget(description_);
  row->addLayout(texts, 1);

  auto* close = new QPushButton(QStringLiteral("\u2715"), this);
  close->setObjectName(QStringLiteral("toastClose"));
  close->setProperty("variant", QStringLiteral("text"));
  close->setAccessibleName(QStringLiteral("Close notification"));
  close->setFixedSize(theme::metrics::kIconButtonSize, theme::metrics::kIconButtonSize);
  // Clicking the button must not take keyboard focus from the field being typed in.
  close->setFocusPolicy(Qt::NoFocus);
  connect(close, &QPushButton::clicked, this, &Toast::closeRequested);
  row->addWidget(close, 0, Qt::AlignTop);

  // The shadow falls outside the toast's own rectangle; relayout() leaves kShadowRoom around the
  // stack so it is not clipped.
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 3);
  shadow->setColor(QColor(0, 0, 0, 60));
  setGraphicsEffect(shadow);
}

QString Toast::title() const { return title_->text(); }

QString Toast::description() const { return description_->text(); }

void Toast::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inward puts the 1 pixel outline on pixel centres, so it is sharp and stays inside
  // the widget.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(theme::kOutlineVariant, 1));
  painter.setBrush(theme::kSurface);
  const int radius = theme::metrics::kCornerMedium;
  painter.drawRoundedRect(card, radius, radius);
  // The kind's accent: a bar on the left and a round badge with its sign.
  const KindLook look = lookOf(kind_);
  const QColor accent = look.accent;
  painter.setPen(Qt::NoPen);
  painter.setBrush(accent);
  const QRectF bar(card.left() + kAccentBarInset.left(), card.top() + kAccentBarInset.top(),
                   kAccentBarWidth,
                   card.height() - kAccentBarInset.top() - kAccentBarInset.bottom());
  painter.drawRoundedRect(bar, kAccentBarWidth / 2.0, kAccentBarWidth / 2.0);
  const QRectF badge(card.left() + kBadgeLeft, card.top() + kBadgeTop, kBadgeSize, kBadgeSize);
  painter.drawEllipse(badge);
  QFont glyphFont = theme::font(theme::TextStyle::TitleSmall);
  glyphFont.setBold(true);
  painter.setFont(glyphFont);
  painter.setPen(theme::kOnPrimary);
  painter.drawText(badge, Qt::AlignCenter, look.glyph);
}

ToastHost::ToastHost(QWidget& covered, Scheduler& scheduler)
    : QWidget(&covered), covered_(covered), scheduler_(scheduler) {
  setObjectName(QStringLiteral("toastHost"));
  setAttribute(Qt::WA_TranslucentBackground);
  // A child widget is not told when its parent is resized, so the host watches for it.
  covered_.installEventFilter(this);
  hide();
}

ToastHost::~ToastHost() { *alive_ = false; }

void ToastHost::show(ToastKind kind, const QString& title,
                     const std::optional<QString>& description, qint64 durationMs) {
  auto* toast = new Toast(kind, title, description, this);
  toasts_.append(toast);
  connect(toast, &Toast::closeRequested, this, [this, toast] { dismiss(toast); });
  const QPointer<Toast> guarded(toast);
  // The timer is not cancelled when a toast is closed early, so it may outlive the toast or the
  // host; either case ends here. If the toast is dismissed but not yet deleted, the second
  // dismiss() changes nothing.
  scheduler_.singleShot(durationMs, [this, alive = std::weak_ptr<bool>(alive_), guarded] {
    if (alive.expired() || !guarded) return;
    dismiss(guarded.data());
  });
  toast->show();
  relayout();
}

QList<Toast*> ToastHost::toasts() const {
  QList<Toast*> live;
  for (const QPointer<Toast>& toast : toasts_) {
    if (toast) live.append(toast.data());
  }
  return live;
}

void ToastHost::dismiss(Toast* toast) {
  // Leaves the list before relayout(), so the remaining toasts move up at once.
  toasts_.removeIf([toast](const QPointer<Toast>& t) { return t.isNull() || t.data() == toast; });
  toast->hide();
  // Deletion is deferred because this can run inside a click signal from the toast's own button.
  toast->deleteLater();
  relayout();
}

void ToastHost::relayout() {
  const QList<Toast*> live = toasts();
  if (live.isEmpty()) {
    hide();
    return;
  }
  int y = 0;
  const int pad = kShadowRoom;
  for (Toast* toast : live) {
    toast->adjustSize();
    toast->move(pad, pad + y);
    y += toast->height() + kSpacing;
  }
  // With heights 60 and 80 and a spacing of 10, y ends at 160 and the last gap is taken off,
  // giving 150 plus padding. The offsets cancel the shadow room, so the cards sit exactly kMargin
  // from the top and right edges.
  setGeometry(covered_.width() - kWidth - kMargin - 2 * pad + pad, kMargin - pad, kWidth + 2 * pad,
              y - kSpacing + 2 * pad);
  // Qualified because the host's own show() hides the inherited one.
  QWidget::show();
  raise();
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
  // The event is passed on, so the covered widget still handles its resize.
  if (watched == &covered_ && event->type() == QEvent::Resize) relayout();
  return QWidget::eventFilter(watched, event);
}

}  // namespace voxpile
