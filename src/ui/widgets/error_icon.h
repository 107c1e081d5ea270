// The outlined error sign of the failure and crash pages: a ring with an exclamation mark, 48 across.
#pragma once

#include <QWidget>

namespace voxpile {

class ErrorIcon : public QWidget {
 public:
  static constexpr int kSize = 48;

  explicit ErrorIcon(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace voxpile
