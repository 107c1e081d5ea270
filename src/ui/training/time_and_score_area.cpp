/*
 * Puts the elapsed time above the score and lets the score take the remaining height. The time
 * label is driven by a cubit on the manager's contest timer, which is fetched once, at
 * construction. The score area follows the manager on its own, so the two parts share nothing but
 * the manager.
 */
#include "ui/training/time_and_score_area.h"

#include <QVBoxLayout>

#include "common/time_format.h"
#include "contest_run/contest_manager.h"
#include "ui/training/score_area.h"
#include "ui/widgets/theme.h"
#include "ui/training/time_area_cubit.h"

namespace voxpile {

namespace detail {

TimeArea::TimeArea(ContestManager& manager, QWidget* parent)
    : QLabel(parent), cubit_(new TimeAreaCubit(manager.contestTimer(), this)) {
  setObjectName(QStringLiteral("timeArea"));
  setFixedHeight(kHeight);
  setAlignment(Qt::AlignCenter);
  setFont(theme::font(theme::TextStyle::TitleLarge));
  // Shows the starting value at once, as the cubit signals only changes; without it the label
  // would stay blank until then.
  showTime(cubit_->state());
  connect(cubit_, &TimeAreaCubit::changed, this, &TimeArea::showTime);
}

void TimeArea::showTime(qint64 seconds) {
  const QString time = formatDuration(seconds);
  setText(time);
  // A screen reader says what the display shows, not only what it is.
  setAccessibleName(QStringLiteral("Elapsed time %1").arg(time));
}

}  // namespace detail

TimeAndScoreArea::TimeAndScoreArea(ContestManager& manager, QWidget* parent)
    : QWidget(parent),
      time_(new detail::TimeArea(manager, this)),
      score_(new ScoreArea(manager, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSpacing);
  column->addWidget(time_);
  column->addWidget(score_, 1);
}

QLabel& TimeAndScoreArea::timeArea() const { return *time_; }

}  // namespace voxpile
