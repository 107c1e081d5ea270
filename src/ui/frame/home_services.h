// What the training screen and the settings column are handed: services the composition root
// makes and owns, which outlive every page, and the hooks the pages call back through.
#pragma once

#include <memory>

#include "common/scheduler.h"
#include "contest_run/voice_mode_manager.h"
#include "ui/widgets/save_file_dialog.h"
#include "ui/widgets/settings_hooks.h"

namespace voxpile {

class AppDatabase;
class MixerAudioEngine;
class AppSettings;
class ContestInputHandler;
class ContestManager;
class DxccManager;
class SettingsStore;

struct HomeServices {
  Scheduler& scheduler;
  // Read by the QSO log, the review and the log export; never opened here.
  AppDatabase& database;
  const DxccManager& dxcc;
  SettingsStore& settingsStore;
  AppSettings& settings;
  ContestInputHandler& contestInputHandler;
  ContestManager& contestManager;
  // The diagnostics the settings column hands over.
  DiagnosticsSource diagnostics;
  // Asks where a session's exported log goes: the program's one save dialog.
  SaveFileDialog saveFileDialog;
  // The sound output a reviewed contact is heard again through; none: no contact is offered.
  std::shared_ptr<MixerAudioEngine> audioEngine = nullptr;
  // Voice mode's microphone and recogniser; none for SDL's default input and the installed model.
  VoiceModeManager::CaptureFactory makeMicrophone = {};
  VoiceModeManager::RecognizerFactory makeRecognizer = {};
};

}  // namespace voxpile
