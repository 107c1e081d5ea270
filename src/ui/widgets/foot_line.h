// A line of text laid across the foot of its parent widget, over what the parent shows there;
// hidden while it has no text. For a short live message that must not take room from a fixed
// layout (what voice mode heard, at the foot of the QSO log, just above the entry fields).
#pragma once

#include <QLabel>

namespace voxpile {

class FootLine : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kMargin = 8;

  // Lies over `parent`'s foot, kMargin in from its edges, and follows its size.
  explicit FootLine(QWidget* parent);

  // Shows `text`, or hides the line when it is empty.
  void showText(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
};

}  // namespace voxpile
