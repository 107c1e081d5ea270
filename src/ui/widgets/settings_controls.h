// The controls the settings column and its dialogs are made of: outlined fields with their label
// in the border, dropdowns, switches and switch rows, painted icons, and the lock that holds the
// column still while a session runs.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/widgets/settings_hooks.h"

namespace voxpile {

// The surface colour an outlined field stands on.
enum class FieldSurface { ContainerHigh, ContainerHighest };

// An outlined control (a line edit or a dropdown) with its label set into the top border and an
// optional helper text under it. The label is painted in the colour of `surface`, the one the field
// stands on, so it hides the border behind it.
class OutlinedField : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLabelOverlap = 8;
  static constexpr int kLabelIndent = 8;

  OutlinedField(const QString& label, QWidget* control, FieldSurface surface,
                QWidget* parent = nullptr);

  QWidget* control() const { return control_; }
  QString label() const { return label_->text(); }
  // The helper text under the control; none hides it.
  void setHelperText(const std::optional<QString>& text);
  std::optional<QString> helperText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QLabel* label_;
  QWidget* control_;
  QLabel* helper_;
};

// A dropdown with a drawn chevron, for the column's outlined look. The wheel only scrolls the page
// around it unless the dropdown has the focus, so scrolling the column never changes a setting.
class Dropdown : public QComboBox {
  Q_OBJECT

 public:
  // The chevron's middle, this far from the right edge.
  static constexpr int kChevronInset = 17;

  explicit Dropdown(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

// An on/off switch in the form of a track with a sliding thumb.
class Switch : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr QSize kSize{52, 32};

  explicit Switch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return kSize; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A row with a title, a subtitle under it and a switch on the right; a click anywhere on the row
// flips the switch.
class SwitchRow : public QWidget {
  Q_OBJECT

 public:
  SwitchRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

  Switch* switchButton() const { return switch_; }
  bool isChecked() const;
  void setChecked(bool checked);
  QString title() const { return title_->text(); }
  QString subtitle() const { return subtitle_->text(); }
  void setSubtitle(const QString& text);

 signals:
  // The user flipped the switch.
  void toggled(bool checked);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  static constexpr int kTextGap = 2;

  QLabel* title_;
  QLabel* subtitle_;
  Switch* switch_;
};

// The incoming-audio volume slider: 0.2 to 1.2 in steps of 0.1, under a caption line with its
// percentage. While it is dragged a bubble over the thumb shows "Incoming audio <percent>%".
class VolumeSlider : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinStep = 2;   // 0.2
  static constexpr int kMaxStep = 12;  // 1.2
  static constexpr int kCaptionHeight = 24;

  explicit VolumeSlider(QWidget* parent = nullptr);

  QSlider& slider() const { return *slider_; }
  double volume() const { return slider_->value() / 10.0; }
  // Shows `volume` (nearest step) without reporting it.
  void setVolume(double volume);
  // 100 times the volume, rounded half away from zero.
  static int percent(double volume);
  // "Incoming audio <percent>%", the text of the bubble shown while dragging.
  QString valueLabel() const;
  bool isDragging() const { return slider_->isSliderDown(); }

 signals:
  // The user moved the slider to `volume`.
  void volumeChanged(double volume);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void describe();

  QSlider* slider_;
};

enum class SettingIcon { Keyboard, Dice, History, Chart, Copy, Archive, Microphone };

// A line icon in `colour`, drawn for any size up to 48.
QIcon settingIcon(SettingIcon kind, const QColor& colour);

// Marks `widget` as one of the controls a running session disables.
void markLocked(QWidget* widget);
// Holds every control under `root` still while `running`: the marked ones are disabled and none
// can take the keyboard focus (focus inside is given up). With `running` false, restores them.
void applySessionLock(QWidget* root, bool running);

}  // namespace voxpile
