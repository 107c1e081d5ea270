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
// it does not fit on one line.
class FunctionKeyButton : public QPushButton {
  Q_OBJECT

 public:
  static constexpr QSize kMinimumSize{40, 28};
  // The width of the key that its label cannot use (paddings and rounded ends together).
  static constexpr int kTextInset = 16;

  FunctionKeyButton(const QString& keyName, OperationEvent event, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  OperationEvent event() const { return event_; }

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
  static constexpr int kInfoButtonSize = 56;
  static constexpr int kInfoIconSize = 28;

  explicit FunctionKeysPad(const AppSettings& settings, QWidget* parent = nullptr);

  // Reads the key bindings from the settings again and lays the buttons out anew.
  void rebuild();
  QList<FunctionKeyButton*> buttons() const { return buttons_; }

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
