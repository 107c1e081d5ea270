// A whole training session on the real engine in virtual time, for end-to-end tests and benchmarks.
//
// Everything is real except the clock and the sound card: the services of a VirtualSession in a
// temporary folder, with an engine that notes every clip. Keys are synthetic key events sent to the
// window, passing the application's event filters as a person's keys would; the window holds an
// entry area (Call, RST, Exchange) that copies every edit into ContestInputHandler and obeys its
// input-control codes.
//
//   SessionHarness h({.modeId = "run", .durationMinutes = 10});
//   h.start();
//   h.keys().type("K1ABC"); h.keys().tap(Qt::Key_Return);
//   h.advanceUntil([&] { return ...; }, 20'000);
//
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
#include "contest_run/virtual_session.h"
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
  VirtualSession& session() { return *session_; }
  ManualScheduler& scheduler() { return session_->scheduler(); }
  AppSettings& settings() { return session_->settings(); }
  AppDatabase& database() { return session_->database(); }
  ContestInputHandler& input() { return session_->input(); }
  AudioPlayer& player() { return session_->player(); }
  AudioLoader& audioLoader() { return session_->audioLoader(); }
  CallsignLoader& callsigns() { return session_->callsigns(); }
  ListeningMixerEngine& engine() { return *engine_; }
  std::shared_ptr<ListeningMixerEngine> sharedEngine() const {
    return std::static_pointer_cast<ListeningMixerEngine>(session_->sharedEngine());
  }
  ScheduledAudioDevice& device() { return session_->device(); }
  ContestManager& manager() { return session_->manager(); }
  const ContestDataManager& data() const { return session_->data(); }
  LogCapture& log() { return log_; }
  // The settings file as the program keeps it on disk.
  QString settingsFilePath() const { return session_->settingsFilePath(); }

  // --- time ---
  void advance(qint64 ms) { session_->advance(ms); }
  bool advanceUntil(const std::function<bool()>& done, qint64 limitMs, qint64 stepMs = 20) {
    return session_->advanceUntil(done, limitMs, stepMs);
  }
  void settle() { session_->settle(); }

  // --- the session ---
  void start() { session_->start(); }
  // Presses STOP.
  void stop() { manager().stopContest(); }
  bool isRunning() const { return session_->manager().isContestRunning(); }
  QString runId() const { return session_->manager().contestRunId(); }
  // The state of the running session's contact machine; null without a session.
  std::shared_ptr<const SingleCallRunState> state() const;
  // The answers served so far in this session.
  QList<TrainingRunEvent> answers() const { return session_->manager().recordedAnswers(); }
  const QList<TrainingRunEvent>& events() const { return session_->manager().recordedEvents(); }
  // The rows of qso_table of the current (or last) run, in id order.
  QList<QsoTableData> qsos();
  // The run's event-log rows in id order: all of them, those of `eventType`, or the answers.
  QList<EventLogTableData> eventRows(const QString& runId);
  QList<EventLogTableData> eventRows(const QString& runId, const QString& eventType);
  QList<EventLogTableData> answerRows(const QString& runId);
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
  ListeningMixerEngine* engine_ = nullptr;
  std::unique_ptr<VirtualSession> session_;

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
