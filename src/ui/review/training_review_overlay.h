// The training review overlay: when a session ends, a card over the dimmed training screen sums
// it up (end reason, contest, mode and difficulty, statistics, practice seed), lists on request the
// contacts that were not fully right (or all of them), with a control on each contact to hear it
// again as it sounded, exports the log, and arranges a replay. The scrim takes every
// click until the card is closed; Escape closes it too.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "common/scheduler.h"
#include "ui/review/training_review_cubit.h"

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace voxpile {

class AppSettings;
class ListenAgainPlayer;
class SessionLogExporter;

class TrainingReviewOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kScrimAlpha = 150;
  static constexpr int kCardMaxWidth = 510;
  static constexpr int kCardPadding = 24;
  static constexpr int kStatWidth = 125;
  // Between statistics blocks, across and down.
  static constexpr int kStatSpacing = 24;
  static constexpr int kStatLineSpacing = 12;
  static constexpr int kMistakesMaxHeight = 196;
  // The open mistakes list never gets lower than this, however low the window.
  static constexpr int kMistakesMinHeight = 80;
  // The card's height without the mistakes list: what the list leaves room for when the window
  // is low, so that the whole card stays in view.
  static constexpr int kCardHeightWithoutMistakes = 470;

  // `exporter` may be null (no export offered). Everything given must outlive the overlay.
  TrainingReviewOverlay(TrainingReviewCubit& cubit, AppSettings& settings,
                        SessionLogExporter* exporter, Scheduler& scheduler,
                        QWidget* parent = nullptr);

  // Offers each contact whose sound was kept to be heard again through `player` (which must
  // outlive the overlay); without one no contact is offered.
  void setListenAgainPlayer(ListenAgainPlayer* player);

  QWidget* card() const { return card_; }
  // The end-reason line, or empty when none is shown.
  QString endReasonText() const;
  QString subtitleText() const;
  QString practiceSeedText() const;
  // Hidden for a session whose record could not be stored.
  QPushButton* replayButton() const { return replay_; }
  QPushButton* closeButton() const { return close_; }
  QPushButton* exportButton() const { return export_; }
  QMenu* exportMenu() const { return exportMenu_; }
  QPushButton* mistakesButton() const { return mistakesToggle_; }
  // The session's most frequent confusions in words; hidden when there are none.
  QLabel* misheardLabel() const { return misheard_; }
  // For a drill: how its drilled confusions went, or that it ran as a normal run; hidden otherwise.
  QLabel* drillLabel() const { return drill_; }
  // "Every contact was right." when a session without mistakes is shown, else empty.
  QString noMistakesText() const;
  bool mistakesExpanded() const { return listing_ == Listing::Mistakes; }
  // "Show all contacts": every contact of the session in the same list.
  QPushButton* contactsButton() const { return contactsToggle_; }
  bool contactsExpanded() const { return listing_ == Listing::All; }
  // The play control of the listed contact `contactId`; null when it has none.
  QPushButton* playButton(qint64 contactId) const { return playButtons_.value(contactId); }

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
  // The card and its column, then what goes into the column, top to bottom.
  QVBoxLayout* buildCard();
  void buildSummary(QVBoxLayout& column);
  void buildMistakes(QVBoxLayout& column);
  void buildActions(QVBoxLayout& column);
  // A hidden box of the card: `title` above a wrapping text, named `name`, handed back in `text`.
  QWidget* titledText(const QString& title, const QString& name, QLabel*& text);

  void onStateChanged(const TrainingReviewState& state);
  void showReview(const TrainingRunReview& review, bool recordStored);
  void showMistakes(const TrainingReviewState& state);
  enum class Listing { None, Mistakes, All };
  // The list of `contacts`: time, then what was logged beside what the station sent, and the
  // control to hear it again where its sound was kept.
  QWidget* mistakeList(const QList<ReviewMistake>& contacts);
  QPushButton* playControl(const ReviewMistake& contact, QWidget* parent);
  void refreshPlayControls();
  // Shows `body` as the list, its controls in the Tab order.
  void setListBody(QWidget* body);
  void setListing(Listing listing);
  void updateToggleTexts();
  // How high the open list may be in a window this high.
  int mistakesRoom() const;
  void setExpanded(bool expanded);
  void replay();
  void placeCard();

  TrainingReviewCubit& cubit_;
  AppSettings& settings_;
  SessionLogExporter* exporter_;
  Scheduler& scheduler_;

  QWidget* card_ = nullptr;
  QLabel* endReason_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QWidget* statsBox_ = nullptr;
  QGridLayout* statsGrid_ = nullptr;
  QLabel* seed_ = nullptr;
  QPushButton* mistakesToggle_ = nullptr;
  QPushButton* contactsToggle_ = nullptr;
  QLabel* noMistakes_ = nullptr;
  QWidget* drillBox_ = nullptr;
  QLabel* drill_ = nullptr;
  QWidget* misheardBox_ = nullptr;
  QLabel* misheard_ = nullptr;
  QScrollArea* mistakesArea_ = nullptr;
  QWidget* mistakesBody_ = nullptr;
  QPushButton* export_ = nullptr;
  QMenu* exportMenu_ = nullptr;
  QPushButton* replay_ = nullptr;
  QPushButton* close_ = nullptr;

  qsizetype mistakeCount_ = 0;
  qsizetype contactCount_ = 0;
  Listing listing_ = Listing::None;
  QPointer<ListenAgainPlayer> listener_;
  QHash<qint64, QPushButton*> playButtons_;
  // The run whose review is on show, to keep the list open while only its mistakes arrive.
  QString shownRunId_;
};

}  // namespace voxpile
