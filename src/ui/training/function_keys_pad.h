// The on-screen function keys: one button per key binding, in rows of four, and the keyboard
// reference button at the right. Nothing on the pad takes the keyboard focus, so clicking it
// leaves the cursor in the entry field where it was.
#pragma once

#include <QList>
#include <QPushButton>
#include <QWidget>

#include "contest_run/operation_event.h"

class QGridLayout;
class QToolButton;

namespace voxpile {

class AppSettings;

namespace detail {

// A function key: "F1 CQ", with the tooltip "Send F1 CQ". The label breaks after the key name when
// the pad says so: all keys on one line, or all on two, never a mix.
class FunctionKeyButton : public QPushButton {
  Q_OBJECT

 public:
  static constexpr QSize kMinimumSize{40, 28};
  // The width of the key that its label cannot use (paddings and rounded ends together).
  static constexpr int kTextInset = 16;

  FunctionKeyButton(const QString& keyName, OperationEvent event, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  OperationEvent event() const { return event_; }
  // Whether the label fits on one line at the key's present width.
  bool fitsOnOneLine() const;
  void showOnOneLine(bool oneLine);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString keyName_;
  QString label_;
  OperationEvent event_;
};

class FunctionKeysPad : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kButtonsPerRow = 4;
  static constexpr int kSpacing = 16;
  // Between the keys and the left, right and bottom edges of their panel.
  static constexpr int kPanelMargin = 12;
  static constexpr int kInfoButtonSize = 56;
  static constexpr int kInfoIconSize = 28;

  explicit FunctionKeysPad(const AppSettings& settings, QWidget* parent = nullptr);

  // Reads the key bindings from the settings again and lays the buttons out anew.
  void rebuild();
  QList<FunctionKeyButton*> buttons() const { return buttons_; }
  // Puts every label on one line when all fit, else every label on two.
  void fitLabels();

 signals:
  void operationEvent(voxpile::OperationEvent event);
  void keyboardReferenceRequested();

 private:
  const AppSettings& settings_;
  QGridLayout* grid_;
  QToolButton* info_;
  QList<FunctionKeyButton*> buttons_;
};

}  // namespace detail
}  // namespace voxpile
