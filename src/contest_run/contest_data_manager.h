// The services a training session works with, made once by the home page and shared by every
// session: sound, settings, the database, the callsign pool, the DXCC table, the entry fields and
// the scheduler behind every timer of the engine.
#pragma once

#include "common/scheduler.h"

namespace voxpile {

class AppDatabase;
class AppSettings;
class AudioLoader;
class AudioPlayer;
class CallsignLoader;
class ContestInputHandler;
class DxccManager;

class ContestDataManager {
 public:
  // Every service must outlive the bundle and every session made with it.
  ContestDataManager(AudioLoader& audioLoader, AudioPlayer& audioPlayer, AppSettings& appSettings,
                     AppDatabase& appDatabase, CallsignLoader& callsignLoader,
                     DxccManager& dxccManager, ContestInputHandler& contestInputHandler,
                     Scheduler& scheduler = Scheduler::system())
      : audioLoader_(audioLoader),
        audioPlayer_(audioPlayer),
        appSettings_(appSettings),
        appDatabase_(appDatabase),
        callsignLoader_(callsignLoader),
        dxccManager_(dxccManager),
        contestInputHandler_(contestInputHandler),
        scheduler_(scheduler) {}

  AudioLoader& audioLoader() const { return audioLoader_; }
  AudioPlayer& audioPlayer() const { return audioPlayer_; }
  AppSettings& appSettings() const { return appSettings_; }
  AppDatabase& appDatabase() const { return appDatabase_; }
  CallsignLoader& callsignLoader() const { return callsignLoader_; }
  DxccManager& dxccManager() const { return dxccManager_; }
  ContestInputHandler& contestInputHandler() const { return contestInputHandler_; }
  Scheduler& scheduler() const { return scheduler_; }

 private:
  AudioLoader& audioLoader_;
  AudioPlayer& audioPlayer_;
  AppSettings& appSettings_;
  AppDatabase& appDatabase_;
  CallsignLoader& callsignLoader_;
  DxccManager& dxccManager_;
  ContestInputHandler& contestInputHandler_;
  Scheduler& scheduler_;
};

}  // namespace voxpile
