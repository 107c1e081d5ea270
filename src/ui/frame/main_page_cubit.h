// Whether the keyboard reference lies over the training screen.
#pragma once

#include <QObject>

namespace voxpile {

class MainPageCubit : public QObject {
  Q_OBJECT

 public:
  explicit MainPageCubit(QObject* parent = nullptr) : QObject(parent) {}

  bool state() const { return keyTipsVisible_; }
  void showKeyTips() { set(true); }
  void hideKeyTips() { set(false); }

 signals:
  void changed(bool keyTipsVisible);

 private:
  // Setting the value already held emits nothing, so a repeated showKeyTips() gives a single
  // changed(true). The field is written before the signal, so a slot that reads state() sees the
  // new value.
  void set(bool visible) {
    if (visible == keyTipsVisible_) return;
    keyTipsVisible_ = visible;
    emit changed(visible);
  }

  bool keyTipsVisible_ = false;
};

}  // namespace voxpile
