/*
 * Keeps a label at the foot of its parent by placing it again on each parent resize, which an
 * event filter reports, and whenever text is shown.
 */
#include "ui/widgets/foot_line.h"

#include <QEvent>
#include <algorithm>

namespace voxpile {

FootLine::FootLine(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setWordWrap(true);
  hide();
  parent->installEventFilter(this);
}

void FootLine::showText(const QString& text) {
  setText(text);
  setVisible(!text.isEmpty());
  if (!text.isEmpty()) {
    place();
    raise();
  }
}

bool FootLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QLabel::eventFilter(watched, event);
}

void FootLine::place() {
  const QWidget* area = parentWidget();
  const int width = std::max(0, area->width() - 2 * kMargin);
  // Wrapped text needs a height that fits the width; sizeHint() stands in when the label gives
  // none.
  const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
  setGeometry(kMargin, area->height() - height - kMargin, width, height);
}

}  // namespace voxpile
