// The root navigator of the window: full pages pushed over whatever is shown, and popped again.
#pragma once

class QWidget;

namespace voxpile {

class PageNavigator {
 public:
  virtual ~PageNavigator() = default;
  // Shows `page` over the current page and takes ownership of it.
  virtual void pushPage(QWidget* page) = 0;
  // Takes `page` away (it is deleted later) and shows again what was under it.
  virtual void popPage(QWidget* page) = 0;
};

}  // namespace voxpile
