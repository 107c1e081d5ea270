// The score of the session, raw and verified: contacts counted ("Point"), multipliers and score.
#pragma once

#include <QFrame>
#include <QMargins>

#include "contest_type/score_helpers.h"

class QLabel;

namespace voxpile {

class ContestManager;
class ScoreAreaCubit;

class ScoreArea : public QFrame {
  Q_OBJECT

 public:
  enum Row { PointRow, MultRow, ScoreRow };
  // Around the grid of cells; the rules between header, labels and values stay inside them too.
  static constexpr QMargins kMargins{12, 6, 12, 8};
  enum Column { RawColumn, VerifiedColumn };

  explicit ScoreArea(ContestManager& manager, QWidget* parent = nullptr);

  ScoreAreaCubit& cubit() { return *cubit_; }
  // The text shown in one value cell.
  QString cellText(Row row, Column column) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showColumn(Column column, const ScoreData& score);

  ScoreAreaCubit* cubit_;
  QLabel* cells_[3][2] = {};
  QLabel* corner_;
  QLabel* labels_[3] = {};
  ScoreData shown_[2];
};

}  // namespace voxpile
