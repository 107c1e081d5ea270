/*
 * Wraps items into centred rows. Both the height query and the real placement go through
 * arrange(), so the height promised for a width matches the rows that are placed.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace voxpile {

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt() returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

// The largest item in each direction, since rows can wrap down to one item each.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

// The preferred size is that of a single row, without wrapping.
QSize FlowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    width += (width > 0 ? spacing_ : 0) + item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  return {width, height};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
  // Rows are filled greedily, then each row is centred.
  QList<QList<QLayoutItem*>> rows(1);
  int rowWidth = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const int width = item->sizeHint().width();
    const int needed = rowWidth == 0 ? width : rowWidth + spacing_ + width;
    // With spacing 8 and width 100, items of 40, 40 and 30 need 40, 88 and then 126, so the third
    // starts a new row. An item wider than the rectangle still gets a row, because an empty row
    // never wraps.
    if (needed > rect.width() && rowWidth > 0) {
      rows.append(QList<QLayoutItem*>());
      rowWidth = width;
    } else {
      rowWidth = needed;
    }
    rows.last().append(item);
  }
  int y = rect.y();
  for (const QList<QLayoutItem*>& row : rows) {
    if (row.isEmpty()) continue;
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : row) {
      width += (width > 0 ? spacing_ : 0) + item->sizeHint().width();
      height = std::max(height, item->sizeHint().height());
    }
    int x = rect.x() + std::max(0, (rect.width() - width) / 2);
    for (QLayoutItem* item : row) {
      const QSize hint = item->sizeHint();
      if (apply) item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
      x += hint.width() + spacing_;
    }
    y += height + spacing_;
  }
  // Each row added spacing below it, so the last one is taken off; without rows the height is 0.
  return y - rect.y() - (y > rect.y() ? spacing_ : 0);
}

}  // namespace voxpile
