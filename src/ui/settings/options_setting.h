// The "Options" card of the settings column: how the next session is trained (mode, duration,
// difficulty, phonetic alphabet, incoming volume), and the doors to the function keys, practice
// seed and past sessions dialogs and to the progress view.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <optional>

#include "ui/dialogs/voice_keyer_dialog.h"
#include "ui/settings/options_cubit.h"
#include "ui/widgets/settings_controls.h"

class QLabel;

namespace voxpile {

class AppSettings;
class Dropdown;
class FormattedLineEdit;
class KeyBindingsDialog;
class PracticeSeedDialog;
class SwitchRow;

class OptionsSetting : public QWidget {
  Q_OBJECT

 public:
  // The services must outlive the card.
  // The column locks the card while a session runs.
  OptionsSetting(AppSettings& settings, ShowToast showToast, QWidget* parent = nullptr);

  detail::OptionsCubit& cubit() const { return *cubit_; }
  Dropdown& modeDropdown() const { return *mode_; }
  FormattedLineEdit& durationField() const { return *duration_; }
  Dropdown& difficultyDropdown() const { return *difficulty_; }
  Dropdown& phonicDropdown() const { return *phonic_; }
  VolumeSlider& volumeSlider() const { return *volume_; }
  QPushButton& keyBindingsButton() const { return *keys_; }
  QPushButton& voiceKeyerButton() const { return *keyer_; }
  QPushButton& practiceSeedButton() const { return *seed_; }
  QPushButton& pastSessionsButton() const { return *history_; }
  QPushButton& progressButton() const { return *progress_; }
  // "Voice mode": speak the transmissions holding the push-to-talk key. Usable during a session.
  SwitchRow& voiceModeRow() const { return *voice_; }
  // Shows the switch as `on` without telling anyone.
  void showVoiceMode(bool on);
  // "Hold <key> and speak ...", naming the bound push-to-talk key.
  static QString voiceModeSubtitle(const AppSettings& settings);

  // "Practice seed: <summary>", or "Practice seed" without a question seed.
  static QString practiceSeedText(const AppSettings& settings);
  // Brings the card up to date with the store: options and the practice seed text.
  void reload();

  // Open the dialogs over the window, modal; each closes itself and is then deleted.
  KeyBindingsDialog* openKeyBindingsDialog();
  PracticeSeedDialog* openPracticeSeedDialog();
  // "Voice keyer" appears once the card has what the dialog records and plays with.
  void setVoiceKeyerServices(VoiceKeyerServices services);
  VoiceKeyerDialog* openVoiceKeyerDialog();

 signals:
  // "Review past sessions" was pressed.
  void pastSessionsRequested();
  // "Progress" was pressed.
  void progressRequested();
  // The operator flipped the "Voice mode" switch.
  void voiceModeToggled(bool on);

 private:
  // The choices of the dropdowns and the duration field's rules.
  void setUpFields();
  // "Customize function keys", "Practice seed", "Review past sessions" and "Progress".
  void createButtons();
  void layOut();
  void connectControls();
  void show(const detail::Options& options);

  AppSettings& settings_;
  FormattedLineEdit* duration_;
  detail::OptionsCubit* cubit_;
  Dropdown* mode_;
  Dropdown* difficulty_;
  Dropdown* phonic_;
  VolumeSlider* volume_;
  QPushButton* keys_;
  QPushButton* keyer_;
  std::optional<VoiceKeyerServices> keyerServices_;
  QPushButton* seed_;
  QPushButton* history_;
  QPushButton* progress_;
  SwitchRow* voice_;
};

}  // namespace voxpile
