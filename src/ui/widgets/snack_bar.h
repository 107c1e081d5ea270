// A snack bar: one line of news in a dark bar at the bottom centre of the window, closing by
// itself. A new one replaces the one still shown in the same window. A dialog is too small to
// hold one: from inside a dialog, the bar shows in the window the dialog belongs to. A window
// whose controls sit at its bottom names a home for its bars (setHome): they show at the foot of
// that widget instead, over nothing the operator presses.
#pragma once

#include <QFrame>
#include <QMargins>
#include <QPointer>
#include <QString>

#include "common/scheduler.h"

class QLabel;

namespace voxpile {

class SnackBar : public QFrame {
  Q_OBJECT

 public:
  static constexpr qint64 kDefaultDurationMs = 4000;
  static constexpr int kBottomMargin = 24;
  static constexpr int kMinWidth = 344;
  static constexpr int kMaxWidth = 640;
  static constexpr QMargins kPadding{16, 14, 16, 14};

  // Shows `text` at the bottom of `anywhere`'s window (for a dialog, the window beneath it) for
  // `durationMs`; returns the bar.
  static SnackBar* show(QWidget& anywhere, const QString& text, Scheduler& scheduler,
                        qint64 durationMs = kDefaultDurationMs);
  // The snack bar shown in `anywhere`'s window (for a dialog, the window beneath it), or null.
  static SnackBar* current(QWidget& anywhere);
  // Bars of `home`'s window show at the bottom centre of `home`, within its width.
  static void setHome(QWidget& home);

  QString text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  SnackBar(QWidget& window, const QString& text);
  static QWidget& hostOf(QWidget& anywhere);
  void place();

  QWidget& window_;
  // Where the window wants its bars, if it said so (setHome).
  QPointer<QWidget> home_;
  QLabel* label_;
};

}  // namespace voxpile
