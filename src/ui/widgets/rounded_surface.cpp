/*
 * Paints one borderless, antialiased rounded rectangle over the whole widget; the pixels outside
 * the curve are left alone, so what lies behind shows there.
 */
#include "ui/widgets/rounded_surface.h"

#include <QPainter>

#include "ui/widgets/theme.h"

namespace voxpile {

RoundedSurface::RoundedSurface(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void RoundedSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme::kSurface);
  painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace voxpile
