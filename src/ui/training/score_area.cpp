/*
 * Shows two scores in a grid with a header row and a label column, and paints the rules between
 * them by hand. The cubit sends both scores together with each change, and showColumn() rewrites
 * only the column whose score differs from the one it last showed.
 */
#include "ui/training/score_area.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include "ui/training/score_area_cubit.h"
#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

constexpr int kRuleWidth = 2;

QLabel* cell(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

ScoreArea::ScoreArea(ContestManager& manager, QWidget* parent)
    : QFrame(parent), cubit_(new ScoreAreaCubit(manager, this)) {
  setObjectName(QStringLiteral("scoreArea"));
  setAccessibleName(QStringLiteral("Score"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(kMargins);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  // The empty corner cell also serves paintEvent(), which reads the position of both rules from
  // its edges.
  corner_ = cell(QString(), this);
  grid->addWidget(corner_, 0, 0);
  grid->addWidget(cell(QStringLiteral("Raw"), this), 0, 1);
  grid->addWidget(cell(QStringLiteral("Verified"), this), 0, 2);
  const QString captions[3] = {QStringLiteral("Point"), QStringLiteral("Mult"),
                               QStringLiteral("Score")};
  for (int row = 0; row < 3; ++row) {
    labels_[row] = cell(captions[row], this);
    grid->addWidget(labels_[row], row + 1, 0);
    for (int column = 0; column < 2; ++column) {
      cells_[row][column] = cell(QStringLiteral("0"), this);
      // The header row and label column shift the values by one: the verified multiplier,
      // cells_[1][1], sits at grid row 2, column 2.
      grid->addWidget(cells_[row][column], row + 1, column + 1);
    }
  }
  for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
  for (int row = 0; row < 4; ++row) grid->setRowStretch(row, 1);

  connect(cubit_, &ScoreAreaCubit::changed, this, [this](const ScoreAreaData& data) {
    showColumn(RawColumn, data.rawScore());
    showColumn(VerifiedColumn, data.verifiedScore());
  });
}

QString ScoreArea::cellText(Row row, Column column) const { return cells_[row][column]->text(); }

void ScoreArea::showColumn(Column column, const ScoreData& score) {
  // shown_ must change together with the texts, or a later score would be skipped wrongly.
  if (score == shown_[column]) return;
  shown_[column] = score;
  cells_[PointRow][column]->setText(QString::number(score.qsos()));
  cells_[MultRow][column]->setText(QString::number(score.mults()));
  cells_[ScoreRow][column]->setText(QString::number(score.score()));
}

void ScoreArea::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  // A rule under the header row and one after the label column, both within the margins.
  QPainter painter(this);
  const QColor rule = theme::kOnSecondaryContainer;
  const QRect inside = contentsRect().marginsRemoved(kMargins);
  // QRect::bottom() is the last row inside the rectangle, so one is added to get the boundary.
  // With a bottom of 35 the boundary is 36, and the rule of width 2 covers rows 35 and 36, half on
  // each side.
  const int underHeader = corner_->geometry().bottom() + 1;
  const int afterLabels = corner_->geometry().right() + 1;
  painter.fillRect(QRect(inside.left(), underHeader - kRuleWidth / 2, inside.width(), kRuleWidth),
                   rule);
  painter.fillRect(QRect(afterLabels - kRuleWidth / 2, inside.top(), kRuleWidth, inside.height()),
                   rule);
}

}  // namespace voxpile
