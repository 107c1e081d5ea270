// The keyboard reference: a panel over a scrim that lists the entry keys. The scrim takes every
// click, so nothing beneath it can be used while it is open; keys still reach the session.
#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>

class QPushButton;

namespace voxpile {

class KeyTips : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kScrimAlpha = 125;
  static constexpr QSize kPanelSize{480, 320};
  static constexpr QMargins kPanelMargins{28, 28, 24, 20};
  // Between the keys and their description, and between the caps of one key combination.
  static constexpr int kColumnGap = 20;
  static constexpr int kKeyGap = 6;

  explicit KeyTips(QWidget* parent);

  QWidget* panel() const { return panel_; }
  QPushButton* closeButton() const { return close_; }

 signals:
  void closeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QWidget* panel_;
  QPushButton* close_;
};

}  // namespace voxpile
