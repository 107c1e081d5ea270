// The right of the bottom panel: the elapsed session time above the score.
#pragma once

#include <QLabel>
#include <QWidget>

namespace voxpile {

class ContestManager;
class ScoreArea;
class TimeAreaCubit;

namespace detail {

// The elapsed time, "HH:MM:SS", light on the inverse surface; screen readers hear it as
// "Elapsed time HH:MM:SS".
class TimeArea : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kHeight = 54;

  explicit TimeArea(ContestManager& manager, QWidget* parent = nullptr);

 private:
  // Shows the time, and names it with its value for screen readers.
  void showTime(qint64 seconds);

  TimeAreaCubit* cubit_;
};

}  // namespace detail

class TimeAndScoreArea : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 15;

  explicit TimeAndScoreArea(ContestManager& manager, QWidget* parent = nullptr);

  QLabel& timeArea() const;
  ScoreArea& scoreArea() const { return *score_; }

 private:
  detail::TimeArea* time_;
  ScoreArea* score_;
};

}  // namespace voxpile
