/*
 * Puts a short message in a child widget of the host window and removes it when the scheduler's
 * timer fires. show() finds the host, retires the bar still up there, then places the new one,
 * which from then on follows the window and its home through an event filter. Deletion is
 * deferred, so a "closing" property marks bars that still exist but no longer count.
 */
#include "ui/widgets/snack_bar.h"

#include <QDialog>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

// Marks the widget a window's snack bars show at the foot of.
constexpr const char* kHomeProperty = "snackBarHome";

}  // namespace

namespace {
const QString kObjectName = QStringLiteral("snackBar");
}  // namespace

SnackBar::SnackBar(QWidget& window, const QString& text) : QFrame(&window), window_(window) {
  setObjectName(kObjectName);
  setAccessibleName(text);
  setAttribute(Qt::WA_StyledBackground, false);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadding);
  label_ = new QLabel(text, this);
  label_->setObjectName(QStringLiteral("snackBarText"));
  label_->setWordWrap(true);
  row->addWidget(label_);
  // News only, nothing to press: a click on the bar goes to what it covers (the run button sits
  // at the bottom of the window too).
  setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 3);
  shadow->setColor(QColor(0, 0, 0, 70));
  setGraphicsEffect(shadow);
  window_.installEventFilter(this);
  // The home is looked up once, when the bar is created, so setHome() must have been called by
  // then. The first marked widget found is used.
  for (QWidget* home : window_.findChildren<QWidget*>()) {
    if (home->property(kHomeProperty).toBool()) {
      home_ = home;
      // The home settles into its new place after the window has resized: follow it.
      home->installEventFilter(this);
      break;
    }
  }
}

// Climbs through nested dialogs to the first window that is not one. A dialog without a parent is
// its own host.
QWidget& SnackBar::hostOf(QWidget& anywhere) {
  QWidget* window = anywhere.window();
  while (qobject_cast<QDialog*>(window) && window->parentWidget()) {
    window = window->parentWidget()->window();
  }
  return *window;
}

SnackBar* SnackBar::current(QWidget& anywhere) {
  for (SnackBar* bar : hostOf(anywhere).findChildren<SnackBar*>(kObjectName)) {
    if (!bar->property("closing").toBool()) return bar;
  }
  return nullptr;
}

SnackBar* SnackBar::show(QWidget& anywhere, const QString& text, Scheduler& scheduler,
                         qint64 durationMs) {
  QWidget& window = hostOf(anywhere);
  if (SnackBar* old = current(window)) {
    // deleteLater() leaves the old bar among the window's children until the event loop runs; the
    // mark keeps current() from returning it.
    old->setProperty("closing", true);
    old->hide();
    old->deleteLater();
  }
  auto* bar = new SnackBar(window, text);
  bar->place();
  // The static show() hides the inherited one, so the call is qualified.
  bar->QWidget::show();
  bar->raise();
  const QPointer<SnackBar> guarded(bar);
  scheduler.singleShot(durationMs, [guarded] {
    // The bar may have been replaced or destroyed with its window before the time is up; the
    // guarded pointer is null then.
    if (!guarded) return;
    guarded->setProperty("closing", true);
    guarded->hide();
    guarded->deleteLater();
  });
  return bar;
}

QString SnackBar::text() const { return label_->text(); }

void SnackBar::setHome(QWidget& home) { home.setProperty(kHomeProperty, true); }

void SnackBar::place() {
  QRect area = window_.rect();
  // A hidden home is passed over for the whole window. mapTo() is needed because the bar is a
  // child of the window, not of the home.
  if (home_ && home_->isVisibleTo(&window_)) {
    area = QRect(home_->mapTo(&window_, QPoint(0, 0)), home_->size());
  }
  const int available = std::max(0, area.width() - 2 * kBottomMargin);
  // Both limits give way to the room there is, which also keeps them in order for std::clamp. In
  // an area 800 wide a hint of 300 becomes 344 and one of 900 becomes 640; in an area 300 wide
  // both limits are 252.
  const int width = std::clamp(sizeHint().width(), std::min(kMinWidth, available),
                               std::min(kMaxWidth, available));
  // Wrapped text needs more height at a narrow width; the plain hint serves when the layout gives
  // no height for a width.
  const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
  setGeometry(area.left() + (area.width() - width) / 2,
              area.top() + area.height() - kBottomMargin - height, width, height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
  const bool resized = event->type() == QEvent::Resize || event->type() == QEvent::Move;
  if ((watched == &window_ || (home_ && watched == home_.data())) && resized) place();
  return QFrame::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::kInverseSurface);
  const int radius = theme::metrics::kCornerExtraSmall;
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

}  // namespace voxpile
