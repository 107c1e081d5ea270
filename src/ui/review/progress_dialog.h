// The "Progress" view: how the operator's sessions went over the whole stored history, and what
// the operator mishears.
//
// "Sessions" plots, per session in time order, the score and the contacts per hour and the
// callsign and exchange accuracy, for one contest and one difficulty or all of them. "What you
// mishear" shows the confusion heat map of the callsigns or of the exchange numbers, for one accent
// and one difficulty or all, with the three most frequent confusions in words and the share of
// contacts logged wrong beside it. The history loads off the event loop while a spinner turns; an
// empty history says so.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

#include "training/progress_history.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QStackedWidget;
class QTabWidget;

class QChartView;

namespace voxpile {

class ConfusionHeatMap;

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  using Load = std::function<QCoro::Task<ProgressHistory>()>;
  enum class Page { Loading, Empty, Failed, History };
  // The four plots of the sessions tab, in their order on the screen.
  enum class Plot { ScorePerHour, QsosPerHour, CallsignAccuracy, ExchangeAccuracy };

  static constexpr int kDefaultWidth = 1100;
  static constexpr int kDefaultHeight = 700;

  // Starts `load` at once; it must not outlive what it reads. The dialog may close before it ends.
  explicit ProgressDialog(Load load, QWidget* parent = nullptr);

  Page page() const;
  // The text of the empty, failed or loading page.
  QString statusText() const;
  QTabWidget* tabs() const { return tabs_; }

  QComboBox* contestFilter() const { return contest_; }
  QComboBox* difficultyFilter() const { return difficulty_; }
  QChartView* plot(Plot which) const { return plots_[int(which)]; }
  // The points of a plot: (session number, value), in order.
  QList<QPointF> points(Plot which) const;
  // "No sessions match these filters." or the span of the sessions shown.
  QString sessionsCaption() const;

  QAbstractButton* callsignsButton() const { return callsigns_; }
  QAbstractButton* exchangeNumbersButton() const { return numbers_; }
  QComboBox* accentFilter() const { return accent_; }
  QComboBox* copyDifficultyFilter() const { return copyDifficulty_; }
  ConfusionHeatMap* heatMap() const { return heatMap_; }
  // The three most frequent confusions in words, the share of contacts logged wrong, and the note
  // shown instead of the map when there is nothing to map.
  QStringList mostFrequentTexts() const;
  QString errorRateText() const;
  QString heatMapNote() const;

 signals:
  // The history has loaded (or failed to) and is shown.
  void loadFinished();

 private:
  QCoro::Task<void> loadHistory(Load load);
  void showHistory(ProgressHistory history);
  QWidget* buildSessionsTab();
  QWidget* buildConfusionsTab();
  QWidget* statusPage(QLabel*& label, bool spinner);
  void fillFilters();
  void showSessions();
  void showConfusions();

  std::optional<ProgressHistory> history_;
  QStackedWidget* pages_;
  QLabel* loadingText_;
  QLabel* emptyText_;
  QLabel* failedText_;
  QTabWidget* tabs_;
  QComboBox* contest_;
  QComboBox* difficulty_;
  QList<QChartView*> plots_;
  QLabel* sessionsCaption_;
  QAbstractButton* callsigns_;
  QAbstractButton* numbers_;
  QComboBox* accent_;
  QComboBox* copyDifficulty_;
  ConfusionHeatMap* heatMap_;
  QLabel* heatMapNote_;
  QList<QLabel*> mostFrequent_;
  QLabel* errorRate_;
};

}  // namespace voxpile
