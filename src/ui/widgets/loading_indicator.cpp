/*
 * Draws a turning arc over a full ring, driven by an endless animation. Each animation step stores
 * an angle and requests a repaint, and paintEvent() derives both the position and the length of
 * the arc from it. The animation runs only between the show and hide events, so a hidden indicator
 * costs no repaints.
 */
#include "ui/widgets/loading_indicator.h"

#include <QPainter>

#include "ui/widgets/theme.h"

namespace voxpile {

LoadingIndicator::LoadingIndicator(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  setAccessibleName(QStringLiteral("Loading"));
  spin_.setStartValue(0.0);
  spin_.setEndValue(360.0);
  spin_.setDuration(1400);
  spin_.setLoopCount(-1);
  connect(&spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    angle_ = value.toReal();
    update();
  });
}

void LoadingIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  spin_.start();
}

void LoadingIndicator::hideEvent(QHideEvent* event) {
  spin_.stop();
  QWidget::hideEvent(event);
}

void LoadingIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = 4;
  const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  painter.setPen(QPen(theme::kSecondaryContainer, stroke, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(ring);
  painter.setPen(QPen(theme::kPrimary, stroke, Qt::SolidLine, Qt::RoundCap));
  // The arc grows and shrinks while it turns, as Material's indeterminate indicator does.
  const qreal phase = angle_ / 360.0;
  // The sweep goes from 40 degrees at phase 0 to 260 at 0.5 and back to 40.
  const qreal sweep = 40 + 220 * (phase < 0.5 ? phase * 2 : (1 - phase) * 2);
  // drawArc() counts sixteenths of a degree, counterclockwise, so the minus turns the arc
  // clockwise. Two full turns per loop make the restart seamless.
  painter.drawArc(ring, int(-angle_ * 2 * 16), int(sweep * 16));
}

}  // namespace voxpile
