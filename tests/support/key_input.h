// Synthetic keyboard input that takes the same road as a person's keys: each event is sent to the
// top-level window, passes the application's event filters there, and the window hands it on to
// its focus widget (and that widget's parents), as the platform's key events are.
//
//   KeyInput keys(window);          // a shown top-level widget
//   keys.tap(Qt::Key_F1);           // press and release
//   keys.press(Qt::Key_Shift); keys.tap(Qt::Key_Return, Qt::ShiftModifier); keys.release(Qt::Key_Shift);
//   keys.type("K1ABC");             // one tap per character, with its text
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace voxpile {

class KeyInput {
 public:
  explicit KeyInput(QWidget& window) : window_(window) {}

  void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {},
             bool autoRepeat = false) {
    send(QEvent::KeyPress, key, mods, text, autoRepeat);
  }
  void release(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    send(QEvent::KeyRelease, key, mods, text, false);
  }
  void tap(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    press(key, mods, text);
    release(key, mods, text);
  }
  // Letters, digits, '/' and space, one tap each with the character as text.
  void type(const QString& text) {
    for (QChar c : text) {
      const QChar upper = c.toUpper();
      int key = upper.unicode();
      if (c == QLatin1Char(' ')) key = Qt::Key_Space;
      tap(key, Qt::NoModifier, QString(c));
    }
  }

 private:
  void send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text,
            bool autoRepeat) {
    QWindow* handle = window_.windowHandle();
    QKeyEvent event(type, key, mods, text, autoRepeat);
    event.setTimestamp(++timestamp_);
    if (handle) {
      QCoreApplication::sendEvent(handle, &event);
    } else {
      QCoreApplication::sendEvent(&window_, &event);
    }
  }

  QWidget& window_;
  quint64 timestamp_ = 0;
};

}  // namespace voxpile
