// The main window as the application logic sees it: hidden until the first frame, then sized,
// centred and shown; closed by the test hook. Tests give a controller that records or fails.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace voxpile {

class WindowController {
 public:
  virtual ~WindowController();

  virtual void initialize() = 0;
  virtual void setOpacity(double opacity) = 0;
  virtual void setSize(QSize size) = 0;
  // Centres the window on the screen it is on (the primary screen before it is shown).
  virtual void center() = 0;
  virtual void setResizable(bool resizable) = 0;
  virtual void setMinimumSize(QSize size) = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  virtual void close() = 0;
};

// The controller over a top-level widget. Every call throws std::runtime_error once the widget is
// gone.
class WidgetWindowController final : public WindowController {
 public:
  explicit WidgetWindowController(QWidget& window);

  void initialize() override;
  void setOpacity(double opacity) override;
  void setSize(QSize size) override;
  void center() override;
  void setResizable(bool resizable) override;
  void setMinimumSize(QSize size) override;
  void show() override;
  void focus() override;
  void close() override;

 private:
  QWidget& window();

  QPointer<QWidget> window_;
};

}  // namespace voxpile
