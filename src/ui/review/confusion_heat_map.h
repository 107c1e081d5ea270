// The confusions of many copies as a heat map: the characters sent down the side, the characters
// typed for them across the top, with a column for the ones dropped and a row for the ones added.
// Each cell shows how often the sent character was copied so, and the share of its occurrences that
// makes; the stronger the share, the darker the cell. Only the characters most often involved are
// shown, so the map stays readable.
#pragma once

#include <QChar>
#include <QList>
#include <QWidget>
#include <optional>

#include "training/copy_confusions.h"

namespace voxpile {

// One cell: `sent` copied as `typed` (null typed: dropped; null sent: added), `count` times, the
// share `rate` of the sent character's occurrences (of the copies, for an added one).
struct HeatMapCell {
  QChar sent;
  QChar typed;
  int count = 0;
  double rate = 0;

  bool operator==(const HeatMapCell&) const = default;
};

class ConfusionHeatMap : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxCharacters = 10;
  static constexpr int kCellWidth = 46;
  static constexpr int kCellHeight = 36;
  static constexpr int kHeaderSize = 40;
  // The column of dropped characters, under its wider header.
  static constexpr int kDroppedWidth = 62;

  explicit ConfusionHeatMap(QWidget* parent = nullptr);

  void setCounts(const ConfusionCounts& counts);

  // The characters of the rows and the columns (the same, in order), the most involved ones.
  const QList<QChar>& characters() const { return characters_; }
  // Whether the map has the row of added characters and the column of dropped ones.
  bool hasAddedRow() const { return hasAdded_; }
  bool hasDroppedColumn() const { return hasDropped_; }
  // The cells with a count, row by row.
  const QList<HeatMapCell>& cells() const { return cells_; }
  std::optional<HeatMapCell> cell(QChar sent, QChar typed) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int rowCount() const;
  int columnCount() const;
  // The row's sent character (null for the added row) and the column's typed one (null for the
  // dropped column).
  QChar rowCharacter(int row) const;
  QChar columnCharacter(int column) const;
  QRect cellRect(int row, int column) const;

  QList<QChar> characters_;
  bool hasAdded_ = false;
  bool hasDropped_ = false;
  QList<HeatMapCell> cells_;
  double maxRate_ = 0;
};

}  // namespace voxpile
