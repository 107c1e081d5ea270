// A card of the settings column: a title above its content, across the column's width.
#pragma once

#include <QFrame>
#include <QMargins>
#include <QString>

class QLabel;

namespace voxpile {

class SettingItem : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kTitleGap = 20;
  // The standard padding, a little less above the title.
  static constexpr QMargins kMargins{16, 14, 16, 16};

  // The content follows with setChild.
  explicit SettingItem(const QString& title, QWidget* parent = nullptr);

  // Shows `child` as the card's content, once. Make it with this card as its parent: a widget
  // given a new parent after its style was applied has the whole style sheet matched again.
  void setChild(QWidget* child);

  QString title() const;
  QWidget* child() const { return child_; }

 private:
  QLabel* title_;
  QWidget* child_ = nullptr;
};

}  // namespace voxpile
