// A panel painted in the theme's surface colour with rounded corners: the centre of the keyboard
// reference and of the session review, over their scrims.
#pragma once

#include <QWidget>

namespace voxpile {

class RoundedSurface : public QWidget {
 public:
  RoundedSurface(qreal radius, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal radius_;
};

}  // namespace voxpile
