/*
 * Draws line icons in a colour given by the caller. Each icon function passes its strokes to
 * paintIcon(), which prepares the transparent pixmap, the pen and an empty brush.
 */
#include "ui/widgets/review_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace voxpile::review_icons {
namespace {

constexpr int kSize = 48;  // drawn large, scaled down crisply

// A plain function pointer is enough for the drawing step, as the lambdas capture nothing; they
// read the colour from the painter's pen.
QIcon paintIcon(const QColor& color, void (*draw)(QPainter&)) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  draw(painter);
  // The painter must release the pixmap before the icon shares it.
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

QIcon replay(const QColor& color) {
  return paintIcon(color, [](QPainter& painter) {
    const QRectF circle(9, 9, 30, 30);
    // Three quarters of a circle, open at the top left, with the arrow head at its start.
    painter.drawArc(circle, 120 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(9.5, 8.5);
    head.lineTo(16.5, 17.5);
    head.lineTo(6.0, 19.5);
    // The head is filled, unlike the arc, which is only stroked.
    painter.setBrush(painter.pen().color());
    painter.drawPath(head);
  });
}

QIcon download(const QColor& color) {
  return paintIcon(color, [](QPainter& painter) {
    painter.drawLine(QPointF(24, 8), QPointF(24, 31));
    // The arrow's tip meets the end of the shaft at (24, 31), inside the open tray drawn next.
    painter.drawPolyline(QPolygonF({QPointF(15, 22), QPointF(24, 31), QPointF(33, 22)}));
    painter.drawPolyline(QPolygonF({QPointF(9, 30), QPointF(9, 39), QPointF(39, 39),
                                    QPointF(39, 30)}));
  });
}

}  // namespace voxpile::review_icons
