// The services of a training session for tests: a real SQLite file in a temporary folder, a
// settings file, the built-in DXCC table, the real voice assets and loader, and an audio player
// whose clips play for their real length in virtual time (ManualScheduler).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>
#include <memory>

#include "audio/audio_loader.h"
#include "audio/audio_player.h"
#include "callsign/callsign_loader.h"
#include "common/manual_scheduler.h"
#include "contest_run/clip_log_engine.h"
#include "contest_run/contest_data_manager.h"
#include "contest_run/contest_input_handler.h"
#include "contest_run/voice_clip.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "db/sqlite.h"
#include "dxcc/dxcc_manager.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "support/wait.h"
#include "training/answer_source.h"

namespace voxpile {

// An answer source that fails on every draw, as a broken source would.
class FailingSource final : public AnswerSource {
 public:
  ContestAnswer generateAnswer() override { throw std::runtime_error("no answer to serve"); }
};

class SessionServices {
 public:
  SessionServices()
      : database_(std::make_unique<AppDatabase>([path = dir_.filePath(QStringLiteral("db.sqlite"))]()
                                                    -> QCoro::Task<DatabaseBootstrap> {
          co_return DatabaseBootstrap{std::nullopt, path, 0, std::nullopt, std::nullopt};
        })),
        store_(dir_.filePath(QStringLiteral("settings.json")), scheduler),
        settings(store_),
        dxcc(*database_),
        engine(std::make_shared<ClipLogEngine>(scheduler)),
        player(engine, scheduler),
        data(loader, player, settings, *database_, callsigns, dxcc, input, scheduler) {
    waitOrThrow(store_.load());
    waitOrThrow(dxcc.loadDxcc());
    settings.setStationCallsign(QStringLiteral("W1AW"));
  }

  // Work still under way (clip reads, database queries of handlers a test left behind) finishes
  // here, against a stopped player, before the services go away.
  ~SessionServices() {
    player.stopPlay();
    quiesce();
  }

  AppDatabase& database() { return *database_; }
  SettingsStore& store() { return store_; }

  // From now on every insert into `table` fails as on a full disk (through a second connection:
  // the database's own stays as it is).
  void failWritesTo(const QString& table) {
    rawExec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON %1 "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                .arg(table));
  }
  // Runs `sql` on the database file through a second connection, once the schema exists.
  void rawExec(const QString& sql) {
    waitOrThrow(database_->userVersion());
    auto connection = sqlite::Connection::open(dir_.filePath(QStringLiteral("db.sqlite")), false);
    connection.exec(sql);
  }

  // Waits until the worker pool has been idle across a few turns of the event loop.
  static void quiesce() {
    int quietRounds = 0;
    for (int round = 0; round < 200 && quietRounds < 3; ++round) {
      QThreadPool::globalInstance()->waitForDone(1000);
      settle([] { return false; }, 10);
      quietRounds = QThreadPool::globalInstance()->activeThreadCount() == 0 ? quietRounds + 1 : 0;
    }
  }

  // The CQ WPX rules for the station W1AW.
  std::shared_ptr<const ContestType> wpx() {
    return createContestType(ContestRegistry::byId(u"CQ-WPX"), dxcc, settings.stationCallsign(),
                             StationExchangeConfig{});
  }

  // The clip the loader makes of `pieces`, spelled in the standard alphabet.
  QByteArray clipOf(QList<VoicePiece> pieces) {
    return waitOrThrow(loadVoiceClip(loader, std::move(pieces), PhonicType::Standard));
  }
  QByteArray mine(const QString& phrase) {
    return clipOf({VoicePiece::phrase(QStringLiteral("Global"), phrase)});
  }
  QByteArray mySpelled(const QString& text) {
    return clipOf({VoicePiece::spelled(QStringLiteral("Global"), text)});
  }

  // Runs the event loop (real time: asset reads and the database work on other threads) until
  // `done` holds; false after `limitMs` of real time.
  static bool settle(const std::function<bool()>& done, int limitMs = 10000) {
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ManualScheduler::drainEvents();
    return true;
  }
  // Waits until `count` clips have started playing.
  bool heard(int count) {
    return settle([&] { return engine->clips().size() >= count; });
  }
  // Plays on in virtual time, giving the asset reads and the database a moment of real time at
  // every step, until `done` holds; false after ten virtual minutes.
  bool playUntil(const std::function<bool()>& done) {
    for (int step = 0; step < 6000; ++step) {
      if (settle(done, 20)) return true;
      scheduler.advance(100);
    }
    return done();
  }
  // Plays on until `count` clips have started.
  bool playUntilHeard(int count) {
    return playUntil([&] { return engine->clips().size() >= count; });
  }
  const QByteArray& clip(int index) const { return engine->clips().at(index)->pcm; }
  // Plays on in virtual time until the player has nothing left.
  void playOut() {
    while (!player.isIdle()) scheduler.advance(50);
  }

 private:
  QTemporaryDir dir_;

 public:
  ManualScheduler scheduler;

 private:
  std::unique_ptr<AppDatabase> database_;
  SettingsStore store_;

 public:
  AppSettings settings;
  DxccManager dxcc;
  CallsignLoader callsigns;
  AudioLoader loader;
  ContestInputHandler input;
  std::shared_ptr<ClipLogEngine> engine;
  AudioPlayer player;
  ContestDataManager data;
};

}  // namespace voxpile
