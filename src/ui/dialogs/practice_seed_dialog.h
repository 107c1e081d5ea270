// The practice seed dialog: the two seeds that make a session reproducible (the question seed for
// callers and exchanges, the audio seed for noise and fading) and whether each is reused for every
// session.
#pragma once

#include <optional>

#include "ui/dialogs/settings_dialog.h"

namespace voxpile {

class AppSettings;
class FormattedLineEdit;
class SwitchRow;

class PracticeSeedDialog : public SettingsDialog {
  Q_OBJECT

 public:
  static constexpr int kContentWidth = 400;
  // Every seed of this many digits fits a 64-bit number.
  static constexpr int kMaxSeedDigits = 18;

  // `settings` must outlive the dialog.
  explicit PracticeSeedDialog(AppSettings& settings, QWidget* parent = nullptr);

  FormattedLineEdit& questionField() const { return *question_; }
  FormattedLineEdit& audioField() const { return *audio_; }
  SwitchRow& lockQuestionRow() const { return *lockQuestion_; }
  SwitchRow& lockAudioRow() const { return *lockAudio_; }
  QPushButton& copyButton() const { return *copy_; }
  QPushButton& cancelButton() const { return *cancel_; }
  QPushButton& saveButton() const { return *save_; }

  // The seed in a field's text: none when it is empty or not a number.
  static std::optional<qint64> parseSeed(const QString& text);

 private:
  // The two seed fields, each with its lock below, in a scroll area.
  QWidget* buildSeedsArea();
  void copyQuestionSeed();
  void save();

  AppSettings& settings_;
  FormattedLineEdit* question_;
  FormattedLineEdit* audio_;
  SwitchRow* lockQuestion_;
  SwitchRow* lockAudio_;
  QPushButton* copy_;
  QPushButton* cancel_;
  QPushButton* save_;
};

}  // namespace voxpile
