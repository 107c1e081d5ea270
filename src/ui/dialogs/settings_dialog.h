// The frame of the settings dialogs: a title, the content, a row of actions at the bottom, and a
// snack bar that shows a short message over the bottom edge for a while.
#pragma once

#include <QDialog>
#include <QList>
#include <QMargins>
#include <QPushButton>
#include <QString>

class QLabel;
class QHBoxLayout;
class QTimer;
class QVBoxLayout;

namespace voxpile {

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  enum class ButtonKind { Text, Filled };

  static constexpr QMargins kMargins{24, 24, 24, 20};
  // The snack bar keeps this far from the dialog's sides and this far above the actions (or from
  // the bottom edge before they are laid out).
  static constexpr int kSnackBarInset = 16;
  static constexpr int kSnackBarGap = 8;
  static constexpr int kSnackBarBottomMargin = 12;

  // The content is `contentWidth` wide.
  SettingsDialog(const QString& title, int contentWidth, QWidget* parent = nullptr);

  QString title() const;
  // The layout the content goes into.
  QVBoxLayout& content() const { return *content_; }
  // Adds an action to the right end of the action row.
  QPushButton* addAction(const QString& text, ButtonKind kind);

  // Shows `text` in the snack bar for `durationMs`, replacing any message on show.
  void showSnackBar(const QString& text, int durationMs);
  // The message on show, or empty.
  QString snackBarText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeSnackBar();

  QLabel* title_;
  QVBoxLayout* content_;
  QHBoxLayout* actions_;
  QLabel* snackBar_;
  QTimer* snackTimer_;
};

}  // namespace voxpile
