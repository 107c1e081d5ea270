// The training review overlay: when a session ends, a card over the dimmed training screen sums
// it up (end reason, contest, mode and difficulty, statistics, practice seed), lists on request the
// contacts that were not fully right, exports the log, and arranges a replay. The scrim takes every
// click until the card is closed; Escape closes it too.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

#include "common/scheduler.h"
#include "ui/review/training_review_cubit.h"

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

namespace voxpile {

class AppSettings;
class SessionLogExporter;

class TrainingReviewOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kScrimAlpha = 150;
  static constexpr int kCardMaxWidth = 510;
  static constexpr int kCardPadding = 24;
  static constexpr int kStatWidth = 125;
  static constexpr int kMistakesMaxHeight = 196;

  // One line of the mistakes list, as shown.
  struct MistakeLine {
    QString time;
    QString loggedCall;
    QString loggedExchange;
    QString sentCall;
    QString sentExchange;
    // The rich texts of the four cells, with the differing characters marked.
    QString loggedCallHtml;
    QString loggedExchangeHtml;
    QString sentCallHtml;
    QString sentExchangeHtml;
  };

  // `exporter` may be null (no export offered). Everything given must outlive the overlay.
  TrainingReviewOverlay(TrainingReviewCubit& cubit, AppSettings& settings,
                        SessionLogExporter* exporter, Scheduler& scheduler,
                        QWidget* parent = nullptr);

  QWidget* card() const { return card_; }
  // The end-reason line, or empty when none is shown.
  QString endReasonText() const;
  QString subtitleText() const;
  // Caption and value of each statistics block, in display order.
  QList<std::pair<QString, QString>> statistics() const;
  QString practiceSeedText() const;
  QPushButton* replayButton() const { return replay_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* exportButton() const { return export_; }
  QMenu* exportMenu() const { return exportMenu_; }
  QPushButton* mistakesButton() const { return mistakesToggle_; }
  // "Every contact was right." when a session without mistakes is shown, else empty.
  QString noMistakesText() const;
  bool mistakesExpanded() const { return expanded_; }
  QList<MistakeLine> mistakeLines() const { return lines_; }

 signals:
  // A replay was arranged; `notice` is the text shown in the snack bar.
  void replayArranged(const QString& notice);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void onStateChanged(const TrainingReviewState& state);
  void showReview(const TrainingRunReview& review);
  void showMistakes(const TrainingReviewState& state);
  void setExpanded(bool expanded);
  void replay();
  void placeCard();

  TrainingReviewCubit& cubit_;
  AppSettings& settings_;
  SessionLogExporter* exporter_;
  Scheduler& scheduler_;

  QWidget* card_;
  QLabel* endReason_;
  QLabel* subtitle_;
  QWidget* statsBox_;
  QGridLayout* statsGrid_;
  QLabel* seed_;
  QPushButton* mistakesToggle_;
  QLabel* noMistakes_;
  QScrollArea* mistakesArea_;
  QWidget* mistakesBody_ = nullptr;
  QPushButton* export_;
  QMenu* exportMenu_;
  QPushButton* replay_;
  QPushButton* close_;

  QList<std::pair<QString, QString>> stats_;
  QList<MistakeLine> lines_;
  qsizetype mistakeCount_ = 0;
  bool expanded_ = false;
  // The run whose review is on show, to keep the list open while only its mistakes arrive.
  QString shownRunId_;
};

}  // namespace voxpile
