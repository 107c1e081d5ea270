// The long-lived services the composition root makes once per process, for start-up and every
// screen: the audio engine, the history database, the voice loader, the audio player, the callsign
// pool and the DXCC table. They live until the program exits.
#pragma once

#include <memory>

#include "audio/audio_loader.h"
#include "audio/audio_player.h"
#include "audio/mixer_audio_engine.h"
#include "callsign/callsign_loader.h"
#include "common/scheduler.h"
#include "db/app_database.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {

struct AppServices {
  // `locate` tells the database where its file is; `engine` is the audio engine of the process.
  AppServices(Scheduler& scheduler, AppDatabase::Locate locate,
              std::shared_ptr<MixerAudioEngine> engine)
      : scheduler(scheduler),
        audioEngine(std::move(engine)),
        database(std::make_unique<AppDatabase>(std::move(locate))),
        audioLoader(std::make_unique<AudioLoader>()),
        audioPlayer(std::make_unique<AudioPlayer>(audioEngine, scheduler)),
        callsignLoader(std::make_unique<CallsignLoader>()),
        dxccManager(std::make_unique<DxccManager>(*database)) {}

  Scheduler& scheduler;
  std::shared_ptr<MixerAudioEngine> audioEngine;
  std::unique_ptr<AppDatabase> database;
  std::unique_ptr<AudioLoader> audioLoader;
  std::unique_ptr<AudioPlayer> audioPlayer;
  std::unique_ptr<CallsignLoader> callsignLoader;
  std::unique_ptr<DxccManager> dxccManager;
};

}  // namespace voxpile
