/*
 * Turns a set of copying confusions into a grid of coloured cells and paints it. setCounts() does
 * the real work: it picks which characters fit, keeps the confusions among them as sorted cells,
 * and notes the highest rate and whether an added row or a dropped column is needed. Geometry,
 * painting and tooltips then read that state through the row and column helpers, where a null
 * character stands for the extra row or column. Nothing is recomputed while painting, so a change
 * of data has to go through setCounts().
 */
#include "ui/review/confusion_heat_map.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Linear blend of each channel; adding 0.5 before the cast rounds to the nearest whole value.
// Going from 100 to 200 by 0.25 gives 125.5, cut to 125. `amount` must stay within 0 to 1 or a
// channel can leave the range QColor accepts.
QColor mix(const QColor& from, const QColor& to, double amount) {
  const auto blend = [amount](int a, int b) { return int(a + (b - a) * amount + 0.5); };
  return QColor(blend(from.red(), to.red()), blend(from.green(), to.green()),
                blend(from.blue(), to.blue()));
}

// One decimal below ten per cent, none from there on: 0.083 reads "8.3%" and 0.25 reads "25%".
QString percent(double rate) {
  const double value = rate * 100.0;
  return QString::number(value, 'f', value < 10.0 ? 1 : 0) + u'%';
}

// Digits before letters, each in order.
bool characterOrder(QChar a, QChar b) {
  // Only when both are digits or both are not does the code point decide, which keeps this the
  // strict ordering std::sort requires.
  if (a.isDigit() != b.isDigit()) return a.isDigit();
  return a < b;
}

}  // namespace

ConfusionHeatMap::ConfusionHeatMap(QWidget* parent) : QWidget(parent) {
  setObjectName(u"confusionHeatMap"_s);
  setAccessibleName(u"Confusion heat map: characters sent against characters typed"_s);
  setMouseTracking(true);
}

void ConfusionHeatMap::setCounts(const ConfusionCounts& counts) {
  const QList<std::pair<Confusion, int>> confusions = counts.mostFrequent();
  // The characters of the most frequent confusions first, a confusion's both or neither, so that
  // what is misheard most is always on the map.
  QList<QChar> ranked;
  // A confusion that would overflow the limit is skipped whole, but the loop goes on: with 9
  // characters ranked, a pair of two new ones is passed over while a later one needing a single
  // new character still gets in.
  for (const auto& [confusion, count] : confusions) {
    QList<QChar> needed;
    for (QChar c : {confusion.sent, confusion.typed}) {
      // A null side is a dropped or added character and takes no place of its own in the ranking.
      if (!c.isNull() && !ranked.contains(c) && !needed.contains(c)) needed.append(c);
    }
    if (ranked.size() + needed.size() <= kMaxCharacters) ranked.append(needed);
  }
  std::sort(ranked.begin(), ranked.end(), characterOrder);
  characters_ = ranked;

  cells_.clear();
  hasAdded_ = false;
  hasDropped_ = false;
  maxRate_ = 0;
  for (const auto& [confusion, count] : confusions) {
    const bool sentShown = confusion.sent.isNull() || characters_.contains(confusion.sent);
    const bool typedShown = confusion.typed.isNull() || characters_.contains(confusion.typed);
    // Confusions with a character that found no place are left out before maxRate_ is taken, so
    // the colour scale spans only what is on the map.
    if (!sentShown || !typedShown) continue;
    cells_.append({confusion.sent, confusion.typed, count, counts.rate(confusion)});
    hasAdded_ = hasAdded_ || confusion.sent.isNull();
    hasDropped_ = hasDropped_ || confusion.typed.isNull();
    maxRate_ = std::max(maxRate_, cells_.last().rate);
  }
  // Row by row, then column by column, as the map is read.
  const auto position = [this](QChar c) {
    // A null character sorts behind all others, matching the extra row and column, which sit at
    // index characters_.size().
    return c.isNull() ? characters_.size() : characters_.indexOf(c);
  };
  std::sort(cells_.begin(), cells_.end(), [&position](const HeatMapCell& a, const HeatMapCell& b) {
    if (position(a.sent) != position(b.sent)) return position(a.sent) < position(b.sent);
    return position(a.typed) < position(b.typed);
  });
  // The size hint depends on the characters and the extra row and column, so the layout has to ask
  // again.
  updateGeometry();
  update();
}

std::optional<HeatMapCell> ConfusionHeatMap::cell(QChar sent, QChar typed) const {
  for (const HeatMapCell& c : cells_) {
    if (c.sent == sent && c.typed == typed) return c;
  }
  return std::nullopt;
}

int ConfusionHeatMap::rowCount() const { return int(characters_.size()) + (hasAdded_ ? 1 : 0); }

int ConfusionHeatMap::columnCount() const {
  return int(characters_.size()) + (hasDropped_ ? 1 : 0);
}

// The index just past the characters gives null, the same value the cells of the added row carry
// in `sent`, so cell() finds them without a special case.
QChar ConfusionHeatMap::rowCharacter(int row) const {
  return row < characters_.size() ? characters_[row] : QChar();
}

QChar ConfusionHeatMap::columnCharacter(int column) const {
  return column < characters_.size() ? characters_[column] : QChar();
}

// Only the last column can be wider, so every left edge is still a multiple of kCellWidth: row 1,
// column 2 starts at 40 + 2 * 46 = 132 across and 40 + 36 = 76 down.
QRect ConfusionHeatMap::cellRect(int row, int column) const {
  const bool dropped = column >= characters_.size();
  return QRect(kHeaderSize + column * kCellWidth, kHeaderSize + row * kCellHeight,
               dropped ? kDroppedWidth : kCellWidth, kCellHeight);
}

QSize ConfusionHeatMap::sizeHint() const {
  // Room for the "Dropped" and "Added" headers, which are wider than one character.
  const int width =
      kHeaderSize + int(characters_.size()) * kCellWidth + (hasDropped_ ? kDroppedWidth : 0);
  // With three characters and both extras this is 40 + 138 + 62 + 8 = 248 wide and 40 + 4 * 36 + 8
  // = 192 high.
  return {width + 8, kHeaderSize + rowCount() * kCellHeight + 8};
}

void ConfusionHeatMap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont header = theme::monospaceFont(15, QFont::DemiBold);
  const QFont small = theme::font(theme::TextStyle::BodySmall);
  QFont countFont = theme::font(theme::TextStyle::LabelLarge);

  // The axis names in the corner: sent down the side, typed across the top.
  painter.setPen(theme::kOnSurfaceVariant);
  painter.setFont(small);
  const QRect corner(0, 0, kHeaderSize, kHeaderSize);
  painter.drawText(corner.adjusted(2, 2, -2, -2), Qt::AlignRight | Qt::AlignTop, u"typed"_s);
  painter.drawText(corner.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignBottom, u"sent"_s);

  for (int column = 0; column < columnCount(); ++column) {
    // Row 0 serves only to get the column's left edge and width; the header itself lies above it.
    const QRect cellArea = cellRect(0, column);
    const QRect top(cellArea.left(), 0, cellArea.width(), kHeaderSize);
    const QChar c = columnCharacter(column);
    painter.setFont(c.isNull() ? small : header);
    painter.setPen(c.isNull() ? theme::kOnSurfaceVariant : theme::kOnSurface);
    painter.drawText(top, Qt::AlignCenter, c.isNull() ? u"dropped"_s : QString(c));
  }
  for (int row = 0; row < rowCount(); ++row) {
    const QRect side(0, kHeaderSize + row * kCellHeight, kHeaderSize, kCellHeight);
    const QChar c = rowCharacter(row);
    painter.setFont(c.isNull() ? small : header);
    painter.setPen(c.isNull() ? theme::kOnSurfaceVariant : theme::kOnSurface);
    painter.drawText(side, Qt::AlignCenter, c.isNull() ? u"added"_s : QString(c));
  }

  for (int row = 0; row < rowCount(); ++row) {
    for (int column = 0; column < columnCount(); ++column) {
      const QChar sent = rowCharacter(row);
      const QChar typed = columnCharacter(column);
      const QRectF box = QRectF(cellRect(row, column)).adjusted(1.5, 1.5, -1.5, -1.5);
      // Where the added row meets the dropped column, nothing was sent and nothing typed, so the
      // corner stays unpainted.
      if (sent.isNull() && typed.isNull()) continue;
      const std::optional<HeatMapCell> found = cell(sent, typed);
      if (!found) {
        // The diagonal (copied right) stays plain; other empty cells are faint.
        painter.setPen(Qt::NoPen);
        painter.setBrush(!sent.isNull() && sent == typed ? theme::kSurface
                                                         : theme::kSurfaceContainer);
        painter.drawRoundedRect(box, 4, 4);
        continue;
      }
      // The floor of 0.2 keeps rare confusions tinted, and the highest rate gets the full 1.0. A
      // rate of 0.1 against a maximum of 0.4 gives 0.2 + 0.8 * 0.25 = 0.4. The test avoids
      // dividing by zero.
      const double strength = maxRate_ <= 0 ? 0.0 : 0.2 + 0.8 * (found->rate / maxRate_);
      const QColor fill = mix(theme::kPrimaryContainer, theme::kPrimary, strength);
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
      painter.drawRoundedRect(box, 4, 4);
      // The text colour changes with the fill to stay readable; the switch falls at a rate of 3/8
      // of the maximum.
      painter.setPen(strength > 0.5 ? theme::kOnPrimary : theme::kOnPrimaryContainer);
      countFont.setPixelSize(13);
      painter.setFont(countFont);
      const QRectF upper(box.left(), box.top() + 2, box.width(), box.height() / 2);
      const QRectF lower(box.left(), box.center().y(), box.width(), box.height() / 2 - 2);
      painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, QString::number(found->count));
      painter.setFont(small);
      painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, percent(found->rate));
    }
  }
}

bool ConfusionHeatMap::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    for (int row = 0; row < rowCount(); ++row) {
      for (int column = 0; column < columnCount(); ++column) {
        if (!cellRect(row, column).contains(help->pos())) continue;
        // A position over a cell without a count runs on through the loops and ends at hideText()
        // below.
        if (const auto found = cell(rowCharacter(row), columnCharacter(column))) {
          QToolTip::showText(help->globalPos(),
                             confusionInWords({found->sent, found->typed}, found->count) +
                                 u" (%1)"_s.arg(percent(found->rate)),
                             this);
          return true;
        }
      }
    }
    QToolTip::hideText();
    // Ignored although handled here, so that Qt can offer the tooltip request to the parent
    // widget.
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace voxpile
