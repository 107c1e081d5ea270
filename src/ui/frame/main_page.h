// The training screen. A top panel (QSO log, settings column) and a bottom panel (QSO entry, rate
// with the run button, time and score) under two layers: the keyboard reference while it is open,
// and on top the training review overlay.
#pragma once

#include <QFrame>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "ui/frame/main_page_cubit.h"
#include "ui/training/key_tips.h"

namespace voxpile {

enum class MainPageArea { QsoLog, Settings, QsoOperation, QsoSpeed, TimeAndScore };

class MainPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSettingsWidth = 370;
  static constexpr int kBottomHeight = 200;
  static constexpr int kSpeedWidth = 240;
  static constexpr int kTimeAndScoreWidth = 370;
  // Around the panels, between the top and bottom panels, and between the areas side by side.
  static constexpr QMargins kMargins{16, 16, 16, 12};
  static constexpr int kRowGap = 12;
  static constexpr int kColumnGap = 18;

  explicit MainPage(QWidget* parent = nullptr);

  MainPageCubit& cubit() { return cubit_; }
  // The card that holds one area's panel; a panel is put in with setAreaContent.
  QFrame* area(MainPageArea which) const;
  void setAreaContent(MainPageArea which, QWidget* content);
  // The training review overlay, kept above everything else.
  void setReviewOverlay(QWidget* overlay);
  // The keyboard reference while it is shown, else null.
  KeyTips* keyTips() const { return keyTips_; }

 signals:
  // Emitted once, when the screen has been painted for the first time.
  void firstFrameDrawn();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void onStateChanged(bool keyTipsVisible);
  void stackLayers();

  MainPageCubit cubit_;
  QWidget* main_;
  QFrame* areas_[5] = {};
  QPointer<KeyTips> keyTips_;
  QPointer<QWidget> review_;
  bool drawn_ = false;
};

}  // namespace voxpile
