/*
 * Paints a fixed-size error sign with plain painter calls.
 */
#include "ui/widgets/error_icon.h"

#include <QPainter>

#include "ui/widgets/theme.h"

namespace voxpile {

ErrorIcon::ErrorIcon(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  setAccessibleName(QStringLiteral("Error"));
}

void ErrorIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme::kError, 4));
  // The pen adds 2 on each side, so the ring spans 4 to 44 of the 48.
  painter.drawEllipse(QRectF(6, 6, 36, 36));
  painter.setPen(QPen(theme::kError, 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(24, 15), QPointF(24, 27));
  // The round cap makes this point a round dot.
  painter.drawPoint(QPointF(24, 34));
}

}  // namespace voxpile
