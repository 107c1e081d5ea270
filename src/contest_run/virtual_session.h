// The services of a training session on a virtual clock, with no window and no sound card: a
// SQLite file and a settings file in a folder of the caller's, the built-in DXCC table, the
// committed voice assets and callsign pool, the audio loader, player and mixer, and the session
// owner with everything it builds. The mixer plays into a ScheduledAudioDevice, so clips take
// their real length in virtual time and the player turns idle when they have been heard.
//
// Time moves only when asked: advance() fires the timers that fall due on the way and, after every
// one, waits for the work it started on other threads (asset reads, clip joining, the database),
// so each result lands at the same virtual moment in every run. The replay of an exported session
// and the tests of whole sessions run on it.
//
// Construct and use it on the thread of the application object; it needs a QCoreApplication.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/audio_loader.h"
#include "audio/audio_player.h"
#include "audio/mixer_audio_engine.h"
#include "audio/scheduled_audio_device.h"
#include "callsign/callsign_loader.h"
#include "common/manual_scheduler.h"
#include "contest_run/contest_data_manager.h"
#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_manager.h"
#include "db/app_database.h"
#include "dxcc/dxcc_manager.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace voxpile {

class VirtualSession {
 public:
  // Makes the engine that plays into `device`, on the session's clock; a plain MixerAudioEngine
  // unless given.
  using EngineFactory = std::function<std::shared_ptr<MixerAudioEngine>(
      std::unique_ptr<AudioDevice> device, Scheduler& scheduler)>;

  struct Options {
    // Holds the database ("voxpile_database.sqlite") and the settings ("settings.json"); must
    // exist and outlive the session.
    QString folder;
    // The callsign pool; none for the committed one.
    std::optional<QStringList> callsignPool = std::nullopt;
    // Rate of the virtual sound card; 1000 Hz keeps every clip's timing and renders little.
    int outputRate = 1000;
    // How the virtual sound card pulls: also every devicePeriodMs (0: only when something
    // changes or ends), in renders of these sizes in turn (none: up to 256 frames each).
    qint64 devicePeriodMs = 0;
    std::vector<int> deviceBufferPattern = {};
    // Whether the session keeps what it plays to be heard again, as the program's sessions do.
    bool keepForListening = true;
    EngineFactory makeEngine = {};
  };

  // Opens the settings, the DXCC table and the callsign pool; throws when one cannot be had.
  explicit VirtualSession(Options options);
  // Stops a running session and lets its storage finish first.
  ~VirtualSession();
  VirtualSession(const VirtualSession&) = delete;
  VirtualSession& operator=(const VirtualSession&) = delete;

  ManualScheduler& scheduler() { return scheduler_; }
  AppSettings& settings() { return *settings_; }
  AppDatabase& database() { return *database_; }
  ContestInputHandler& input() { return input_; }
  AudioPlayer& player() { return *player_; }
  AudioLoader& audioLoader() { return loader_; }
  CallsignLoader& callsigns() { return callsigns_; }
  MixerAudioEngine& engine() { return *engine_; }
  std::shared_ptr<MixerAudioEngine> sharedEngine() const { return engine_; }
  ScheduledAudioDevice& device() { return *device_; }
  DxccManager& dxcc() { return *dxcc_; }
  ContestManager& manager() { return *manager_; }
  const ContestDataManager& data() const { return *data_; }
  QString settingsFilePath() const;

  // Moves virtual time on by `ms`, letting work on other threads come back after every timer.
  void advance(qint64 ms);
  // Advances in steps of `stepMs` until `done` holds; false when `limitMs` of virtual time passed
  // first.
  bool advanceUntil(const std::function<bool()>& done, qint64 limitMs, qint64 stepMs = 20);
  // Delivers what the event loop and the worker threads have for it, until nothing is left.
  void settle();

  // Presses RUN: starts a session (waiting for the start to finish) and lets the first turn pass.
  void start();

 private:
  Options options_;
  ManualScheduler scheduler_;
  std::unique_ptr<AppDatabase> database_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<AppSettings> settings_;
  std::unique_ptr<DxccManager> dxcc_;
  CallsignLoader callsigns_;
  AudioLoader loader_;
  ContestInputHandler input_;
  ScheduledAudioDevice* device_ = nullptr;
  std::shared_ptr<MixerAudioEngine> engine_;
  std::unique_ptr<AudioPlayer> player_;
  std::unique_ptr<ContestDataManager> data_;
  std::unique_ptr<ContestManager> manager_;
};

}  // namespace voxpile
