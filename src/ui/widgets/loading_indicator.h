// A circular progress indicator: a primary-coloured arc turning on a track, as long as it is
// shown.
#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace voxpile {

class LoadingIndicator : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 48;

  explicit LoadingIndicator(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QVariantAnimation spin_;
  qreal angle_ = 0;
};

}  // namespace voxpile
