// The frame of the settings dialogs: a title, the content, a row of actions at the bottom, and a
// snack bar that shows a short message over the bottom edge for a while.
#pragma once

#include <QDialog>
#include <QList>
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
