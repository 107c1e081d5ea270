// Toast notifications: small cards in the top-right corner of the window that close by
// themselves. Anything that holds the host can show one, with or without a screen of its own.
#pragma once

#include <QFrame>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <optional>

#include "common/scheduler.h"

class QLabel;

namespace voxpile {

enum class ToastKind { Success, Warning, Error };

// One toast card.
class Toast : public QFrame {
  Q_OBJECT

 public:
  // The accent bar along the left edge, and the round badge with the kind's sign beside it.
  static constexpr int kAccentBarWidth = 4;
  static constexpr QMargins kAccentBarInset{6, 10, 0, 10};
  static constexpr int kBadgeLeft = 18;
  static constexpr int kBadgeTop = 14;
  static constexpr int kBadgeSize = 22;
  // The texts begin a little after the badge.
  static constexpr QMargins kPadding{kBadgeLeft + kBadgeSize + 8, 14, 8, 14};

  Toast(ToastKind kind, const QString& title, const std::optional<QString>& description,
        QWidget* parent);

  ToastKind kind() const { return kind_; }
  QString title() const;
  QString description() const;

 signals:
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ToastKind kind_;
  QLabel* title_;
  QLabel* description_;
};

// Lies over `covered` (the app frame) and keeps its cards in that widget's top-right corner.
class ToastHost : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 380;
  static constexpr int kMargin = 16;
  // Between the cards, and the room around them for their shadows.
  static constexpr int kSpacing = 8;
  static constexpr int kShadowRoom = 12;

  ToastHost(QWidget& covered, Scheduler& scheduler);
  ~ToastHost() override;

  // Shows a toast that closes after `durationMs` (or by its close button).
  void show(ToastKind kind, const QString& title, const std::optional<QString>& description,
            qint64 durationMs);
  // The toasts on screen, oldest first.
  QList<Toast*> toasts() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void dismiss(Toast* toast);
  void relayout();

  QWidget& covered_;
  Scheduler& scheduler_;
  QList<QPointer<Toast>> toasts_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
