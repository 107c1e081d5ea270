// The "Past sessions" dialog: the stored reviews, newest first, one row each. Clicking a row (or
// Enter on it) arranges for the next session to replay that session and closes the dialog; each
// row also opens that session's review (where its contacts can be heard again) and exports its
// log.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>

#include "common/scheduler.h"
#include "training/log_formats.h"
#include "training/training_run_review.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace voxpile {

class AppSettings;
class SessionLogExporter;

// One stored session in the list.
class PastSessionRow : public QFrame {
  Q_OBJECT

 public:
  // `exportable`: whether the row offers the export button.
  PastSessionRow(const TrainingRunReview& review, bool exportable, QWidget* parent);

  const TrainingRunReview& review() const { return review_; }
  QString title() const;
  QString subtitle() const;
  QString trailing() const;
  QPushButton* exportButton() const { return export_; }
  QPushButton* reviewButton() const { return reviewButton_; }
  QMenu* exportMenu() const { return exportMenu_; }

 signals:
  void activated();
  void exportRequested(const voxpile::LogFormat& format);
  void sessionExportRequested();
  void reviewRequested();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildTexts(QHBoxLayout& row);
  void buildExport(QHBoxLayout& row);
  void buildReview(QHBoxLayout& row);

  TrainingRunReview review_;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* trailing_;
  QPushButton* export_ = nullptr;
  QPushButton* reviewButton_ = nullptr;
  QMenu* exportMenu_ = nullptr;
  bool hovered_ = false;
};

class PastSessionsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kContentWidth = 440;
  static constexpr int kListMaxHeight = 420;

  // Reads the history from `settings` once, now. `exporter` may be null (no export offered).
  // Everything given must outlive the dialog.
  PastSessionsDialog(AppSettings& settings, SessionLogExporter* exporter, Scheduler& scheduler,
                     QWidget* parent = nullptr);

  QList<PastSessionRow*> rows() const { return rows_; }
  // "No completed sessions yet." while the history is empty, else empty.
  QString emptyText() const;
  QPushButton* closeButton() const { return close_; }

  // What clicking row `index` does: stores the replay of its session, closes the dialog and
  // shows the notice in a snack bar in the window beneath.
  void replay(qsizetype index);
  // What the review button of row `index` does: closes the dialog and asks for its review.
  void review(qsizetype index);

 signals:
  void replayArranged(const QString& notice);
  void reviewRequested(const voxpile::TrainingRunReview& review);

 private:
  QLabel* emptyLabel();
  // The rows of `history` in a list that scrolls past kListMaxHeight.
  QScrollArea* sessionList(const QList<TrainingRunReview>& history);
  PastSessionRow* addRow(const TrainingRunReview& review, QVBoxLayout& list, QWidget* body);

  AppSettings& settings_;
  SessionLogExporter* exporter_;
  Scheduler& scheduler_;
  QList<PastSessionRow*> rows_;
  QLabel* empty_ = nullptr;
  QPushButton* close_;
};

}  // namespace voxpile
