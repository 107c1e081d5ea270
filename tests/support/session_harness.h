// A whole training session on the real engine in virtual time, for end-to-end tests and benchmarks.
//
// Everything is real except the clock and the sound card: a SQLite file in a temporary folder, a
// settings file, the built-in DXCC table, the committed voice assets and callsign pool, the audio
// loader, player and mixer, and the session owner with everything it builds. The mixer plays into a
// ScheduledAudioDevice, so clips take their real length in virtual time and the player turns idle
// when they have been heard. Keys are synthetic key events sent to the window, passing the
// application's event filters as a person's keys would; the window holds an entry area (Call, RST,
// Exchange) that copies every edit into ContestInputHandler and obeys its input-control codes.
//
//   SessionHarness h({.modeId = "run", .durationMinutes = 10});
//   h.start();
//   h.keys().type("K1ABC"); h.keys().tap(Qt::Key_Return);
//   h.advanceUntil([&] { return ...; }, 20'000);
//
// Work that runs on other threads (asset reads, clip joining, the database) is waited for after
// every timer, so each result lands at the same virtual moment in every run.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "audio/audio_loader.h"
#include "audio/audio_player.h"
#include "audio/mixer_audio_engine.h"
#include "audio/scheduled_audio_device.h"
#include "callsign/callsign_loader.h"
#include "common/manual_scheduler.h"
#include "contest_run/contest_data_manager.h"
#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_manager.h"
#include "contest_run/state_machine/single_call/single_call_run_state.h"
#include "db/app_database.h"
#include "db/table_rows.h"
#include "dxcc/dxcc_manager.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "support/key_input.h"
#include "support/log_capture.h"
#include "training/band_conditions.h"
#include "training/training_run_review.h"

namespace voxpile {

// One clip as it started playing on the engine, at a virtual time.
struct HeardClip {
  QByteArray pcm;
  qint64 atMs = 0;
  MixerBus bus = MixerBus::Direct;
};

// The engine of the program, noting every clip it is given.
class ListeningMixerEngine final : public MixerAudioEngine {
 public:
  ListeningMixerEngine(std::unique_ptr<AudioDevice> device, Scheduler& scheduler)
      : MixerAudioEngine(std::move(device)), scheduler_(scheduler) {}

  std::unique_ptr<AudioSegment> createSegment(const QByteArray& pcm, MixerBus bus) override {
    clips_.append({pcm, scheduler_.now(), bus});
    if (onClip_) onClip_(clips_.last());
    return MixerAudioEngine::createSegment(pcm, bus);
  }
  const QList<HeardClip>& clips() const { return clips_; }
  // Plays the noise bed silent, so the output holds the clips alone.
  void muteBed() { bedMuted_ = true; }
  QCoro::Task<bool> startNoiseBed(QByteArray pcm, double volume) override {
    return MixerAudioEngine::startNoiseBed(std::move(pcm), bedMuted_ ? 0.0 : volume);
  }
  void fadeNoiseBedVolume(qint64 durationMs, double volume) override {
    MixerAudioEngine::fadeNoiseBedVolume(durationMs, bedMuted_ ? 0.0 : volume);
  }
  void setOnClip(std::function<void(const HeardClip&)> onClip) { onClip_ = std::move(onClip); }

 private:
  Scheduler& scheduler_;
  bool bedMuted_ = false;
  QList<HeardClip> clips_;
  std::function<void(const HeardClip&)> onClip_;
};

class SessionHarness {
 public:
  struct Options {
    QString contestId = QStringLiteral("CQ-WPX");
    QString modeId = QStringLiteral("run");
    QString difficultyId = QStringLiteral("standard");
    qint64 durationMinutes = 10;
    QString stationCallsign = QStringLiteral("W1AW");
    // Stored as the locked question seed, so every start of the harness serves the same stations.
    std::optional<qint64> questionSeed = 20240607;
    // Stored as the locked audio seed when given, so every start sounds the same.
    std::optional<qint64> audioSeed = std::nullopt;
    // The callsign pool; none for the committed one.
    std::optional<QStringList> callsignPool = std::nullopt;
    // Rate of the virtual sound card; 1000 Hz keeps every clip's timing and renders little.
    int outputRate = 1000;
    // How the virtual sound card pulls: also every devicePeriodMs (0: only when something
    // changes or ends), in renders of these sizes in turn (none: up to 256 frames each).
    qint64 devicePeriodMs = 0;
    std::vector<int> deviceBufferPattern{};
    // Plain by default: the clips as loaded, so tests can tell exactly what was heard.
    BandConditions band = BandConditions::allOff();
  };

  SessionHarness() : SessionHarness(Options{}) {}
  explicit SessionHarness(Options options);
  ~SessionHarness();
  SessionHarness(const SessionHarness&) = delete;
  SessionHarness& operator=(const SessionHarness&) = delete;

  // --- services ---
  ManualScheduler& scheduler() { return scheduler_; }
  AppSettings& settings() { return *settings_; }
  AppDatabase& database() { return *database_; }
  ContestInputHandler& input() { return input_; }
  AudioPlayer& player() { return *player_; }
  AudioLoader& audioLoader() { return loader_; }
  CallsignLoader& callsigns() { return callsigns_; }
  ListeningMixerEngine& engine() { return *engine_; }
  std::shared_ptr<ListeningMixerEngine> sharedEngine() const { return engine_; }
  ScheduledAudioDevice& device() { return *device_; }
  ContestManager& manager() { return *manager_; }
  const ContestDataManager& data() const { return *data_; }
  LogCapture& log() { return log_; }
  // The settings file as the program keeps it on disk.
  QString settingsFilePath() const { return dir_.filePath(QStringLiteral("settings.json")); }

  // --- time ---
  // Moves virtual time on by `ms`, letting work on other threads come back after every timer.
  void advance(qint64 ms);
  // Advances in steps of `stepMs` until `done` holds; false when `limitMs` of virtual time passed
  // first.
  bool advanceUntil(const std::function<bool()>& done, qint64 limitMs, qint64 stepMs = 20);
  // Delivers what the event loop and the worker threads have for it, until nothing is left.
  void settle();

  // --- the session ---
  // Presses RUN: starts a session (waiting for the start to finish) and lets the first turn pass.
  void start();
  // Presses STOP.
  void stop() { manager_->stopContest(); }
  bool isRunning() const { return manager_->isContestRunning(); }
  QString runId() const { return manager_->contestRunId(); }
  // The state of the running session's contact machine; null without a session.
  std::shared_ptr<const SingleCallRunState> state() const;
  // The answers served so far in this session.
  const QList<TrainingRunEvent>& answers() const { return manager_->recordedAnswers(); }
  // The rows of qso_table of the current (or last) run, in id order.
  QList<QsoTableData> qsos();
  // The run's event-log rows of `eventType` (the answers served, unless told), in id order.
  QList<EventLogTableData> eventRows(const QString& runId,
                                     const QString& eventType = QStringLiteral("answer"));
  // Every review published, in order.
  const QList<TrainingRunReview>& reviews() const { return reviews_; }
  // Run ids published at each start.
  const QStringList& publishedRunIds() const { return runIds_; }

  // --- the keyboard and the entry area ---
  KeyInput& keys() { return keys_; }
  QLineEdit& callField() { return *callField_; }
  QLineEdit& rstField() { return *rstField_; }
  QLineEdit& exchangeField() { return *exchangeField_; }
  // Clicks into a field, as a person switching fields with the mouse.
  void focus(QLineEdit& field);
  // Clicks into the field, selects its text and types `text` over it.
  void retype(QLineEdit& field, const QString& text);

  // --- audio ---
  const QList<HeardClip>& heard() const { return engine_->clips(); }
  // The clip the operator's own voice makes of `pieces` (phrases end in ".wav"; any other text is
  // spelled), in the standard alphabet.
  QByteArray operatorClip(const QStringList& pieces);
  // Waits until the player has been busy since `heardCount` clips were heard and is idle again.
  bool waitHeard(qsizetype heardCount, qint64 limitMs = 60'000);

  // Errors handed to the application's error handling (tasks nobody waited for).
  const QStringList& unhandledErrors() const { return unhandledErrors_; }

 private:
  void buildEntryArea();
  void onInputControl(int code);

  Options options_;
  LogCapture log_;
  QTemporaryDir dir_;
  ManualScheduler scheduler_;
  std::unique_ptr<AppDatabase> database_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<AppSettings> settings_;
  std::unique_ptr<DxccManager> dxcc_;
  CallsignLoader callsigns_;
  AudioLoader loader_;
  ContestInputHandler input_;
  ScheduledAudioDevice* device_ = nullptr;
  std::shared_ptr<ListeningMixerEngine> engine_;
  std::unique_ptr<AudioPlayer> player_;
  std::unique_ptr<ContestDataManager> data_;
  std::unique_ptr<ContestManager> manager_;

  QWidget window_;
  QLineEdit* callField_ = nullptr;
  QLineEdit* rstField_ = nullptr;
  QLineEdit* exchangeField_ = nullptr;
  KeyInput keys_{window_};

  QList<TrainingRunReview> reviews_;
  QStringList runIds_;
  QStringList unhandledErrors_;
};

}  // namespace voxpile
