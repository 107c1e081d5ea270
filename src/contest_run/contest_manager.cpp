/*
 * Takes a training session from start to stop. startContest is a coroutine that settles the plan,
 * a new one or that of a replayed run, starts recording, sound and clock in that order, then hands
 * over to the running session. That session reports back through callbacks tied to the start that
 * made it. stopContest takes everything down in one go and leaves the last writes and the review
 * to a detached task. The lifecycle state guards both: a start needs Idle, a stop needs Running.
 */
#include "contest_run/contest_manager.h"

#include <QMetaObject>
#include <QPointer>
#include <QUuid>

#include "audio/audio_player.h"
#include "audio/listen_recorder.h"
#include "common/fire_and_forget.h"
#include "callsign/callsign_loader.h"
#include "callsign/callsign_text.h"
#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_running_manager.h"
#include "contest_run/contest_start_plan.h"
#include "contest_run/contest_timer.h"
#include "contest_type/contest_definition.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "settings/app_settings.h"
#include "training/audio_training_profile.h"
#include "training/contest_answer.h"
#include "training/drill_plan.h"
#include "training/replay_answer_source.h"
#include "training/session_station_record.h"

namespace voxpile {

namespace {

constexpr auto kCategory = u"contest";

// Lines count by what normalizeCallsign leaves of them: a pool whose lines all normalise to
// nothing is as empty as one without lines.
bool poolHasCallsign(const CallsignLoader& loader) {
  for (const QString& line : loader.callsigns()) {
    if (!normalizeCallsign(line).isEmpty()) return true;
  }
  return false;
}

// An absent text becomes an invalid QVariant, so the log field differs from one holding an empty
// string.
QVariant optionalText(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant();
}

}  // namespace

ContestManager::ContestManager(const ContestDataManager& data, QObject* parent)
    : QObject(parent), data_(data) {
  // The handler is shared and outlives this object, while the lambda holds a bare this; the
  // destructor has to take the listener out again. Edits are stamped with session time, not wall
  // time.
  data_.contestInputHandler().setEditListener(
      [this](ContestInputHandler::Field field, const QString& text) {
        const QString name = (field == ContestInputHandler::Field::Call
                                  ? OperatorInputEvent::kCallField
                                  : OperatorInputEvent::kExchangeField)
                                 .toString();
        recordInput(OperatorInputEvent::entry(contestTimer().sessionTimeMs(), name, text));
      });
}

ContestManager::~ContestManager() {
  // The listener goes first, so that nothing the running session does while stopping can reach a
  // half-destroyed manager through it.
  data_.contestInputHandler().setEditListener(nullptr);
  if (running_) running_->stop();
}

// Makes the clock on first use and keeps it for every later session, so the signal is connected
// once. When the duration is up the clock calls stopContest, which ignores the call unless a
// session is running.
ContestTimer& ContestManager::contestTimer() {
  if (!contestTimer_) {
    contestTimer_ = std::make_unique<ContestTimer>(
        data_.scheduler(), [this] { stopContest(TrainingRunReview::kEndDurationElapsed.toString()); });
    // The event log goes to the database as the session runs, so a kill loses at most a second.
    connect(contestTimer_.get(), &ContestTimer::elapseTime, this,
            [this](qint64) { storePendingEvents(); });
  }
  return *contestTimer_;
}

QCoro::Task<void> ContestManager::startContest() {
  if (lifecycle_ != Lifecycle::Idle) {
    log().warn(u"Training start ignored: a session is already starting or running", kCategory);
    co_return;
  }
  // Set before the first co_await: while this coroutine is suspended, another call meets Starting
  // and returns at the check above.
  lifecycle_ = Lifecycle::Starting;
  // The callbacks of this start carry this number. A session made at generation 3 that calls back
  // after the next start finds 4 and is ignored.
  const quint64 generation = ++generation_;
  runId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString runId = runId_;
  // The handler's clear() bypasses the edit listener, so emptying the fields isn't recorded as
  // typing.
  data_.contestInputHandler().clear();
  // stopContest empties these as well, but abandonStart doesn't, so what a failed start left
  // behind is dropped here.
  recordedEvents_.clear();
  answerCount_ = 0;
  loggedRecordings_.clear();
  unstoredEvents_.clear();
  record_.reset();

  AppSettings& settings = data_.appSettings();
  const std::optional<QString> replayRunId = settings.pendingReplayRunId();
  // Taken out as soon as it is read, so the request serves one start; the next is live unless a
  // replay is asked for again.
  settings.setPendingReplayRunId(std::nullopt);
  QList<TrainingRunEvent> events;
  if (replayRunId) {
    // The task gets a name before it is awaited, as do those below; runOnWorkerPool notes that g++
    // 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<QList<TrainingRunEvent>> loading = loadEvents(*replayRunId);
    events = co_await std::move(loading);
  }

  std::optional<QString> notice;
  try {
    ContestStartPlan plan =
        resolveContestStart(settings, data_.dxccManager(), runId, currentTimeMicros());
    if (plan.mode.isDrill()) {
      // A replay drills what the session it replays drilled, however the history has grown.
      std::optional<DrillPlan> drill;
      if (replayRunId) {
        QCoro::Task<std::optional<DrillPlan>> reading = replayedDrillPlan(*replayRunId);
        drill = co_await std::move(reading);
      }
      if (drill) {
        notice = drillStartNotice(*drill);
      } else {
        // Reached by a live drill and by a replay whose stored plan is missing or unreadable.
        QCoro::Task<std::pair<DrillPlan, QString>> planning = planDrillFromHistory(plan.difficulty);
        auto [planned, text] = co_await std::move(planning);
        drill = std::move(planned);
        notice = std::move(text);
      }
      // Has to come before the two copies below, so that they hold whatever the drill changes in
      // the plan.
      applyDrillPlan(plan, *std::move(drill));
    }
    metadata_ = plan.metadata;
    contestType_ = plan.contestType;

    auto replay = std::make_unique<ReplayAnswerSource>(ReplayAnswerSource::fromEvents(events));
    // Counted before an empty source is reset to null, because the log entry further down still
    // needs the number.
    const qsizetype recordedAnswerCount = replay->answers().size();
    if (replay->isEmpty()) replay.reset();
    // A replay whose log holds no answers has a null source here and a replay id, which gives
    // "seed-replay" with a count of 0; with answers it is "recorded-replay", and without a replay
    // id "live".
    answerSourceLabel_ = replay        ? kRecordedReplaySource.toString()
                         : replayRunId ? kSeedReplaySource.toString()
                                       : kLiveSource.toString();
    if (replayRunId && !replay) {
      log().warn(u"No recorded answers available; starting practice from seed", kCategory,
                 {{QStringLiteral("runId"), runId}, {QStringLiteral("replayRunId"), *replayRunId}});
    }
    // Recorded answers bring their own stations, so an empty pool stops just live and seed-replay
    // starts. Nothing has been started yet, so going back to Idle is enough.
    if (!replay && !poolHasCallsign(data_.callsignLoader())) {
      log().warn(u"Cannot start training with an empty callsign pool", kCategory);
      lifecycle_ = Lifecycle::Idle;
      co_return;
    }
    log().info(u"Training started", kCategory,
               {{QStringLiteral("runId"), runId},
                {QStringLiteral("contestId"), plan.definition->id()},
                {QStringLiteral("mode"), plan.mode.id()},
                {QStringLiteral("difficulty"), plan.difficulty.id()},
                {QStringLiteral("questionSeed"), plan.seeds.questionSeed},
                {QStringLiteral("audioSeed"), plan.seeds.audioSeed},
                {QStringLiteral("replayRunId"), optionalText(replayRunId)},
                {QStringLiteral("answerSource"), answerSourceLabel_},
                {QStringLiteral("recordedAnswerCount"), recordedAnswerCount}});

    AudioPlayer& player = data_.audioPlayer();
    // Everything the session will sound like is kept from here on, to be heard again.
    if (ListenRecorder* recorder = player.listenRecorder()) recorder->start();
    player.setTrainingProfile(AudioTrainingProfile::fromDifficulty(
        plan.seeds.audioSeed, plan.difficulty, settings.audioVolume(),
        BandConditions::fromSettings(settings)));
    QCoro::Task<void> playing = player.startPlay();
    co_await std::move(playing);
    // The clock starts after playback has been awaited, so the time the player needs to start
    // isn't taken from the session.
    contestTimer().start(settings.contestDuration());
    publish([this, type = plan.contestType] { emit contestTypeStream(type); });

    record_ = std::make_shared<SessionRecord>();
    record_->runId = runId;
    recordEvent(0, SessionStationRecord::kType.toString(),
                SessionStationRecord::fromSettings(settings, plan.definition->id()).encode());
    // What was typed while the session was starting counts from its first moment.
    const ContestInputHandler& input = data_.contestInputHandler();
    if (!input.hisCall().isEmpty()) {
      recordInput(OperatorInputEvent::entry(0, OperatorInputEvent::kCallField.toString(),
                                            input.hisCall()));
    }
    if (!input.exchange().isEmpty()) {
      recordInput(OperatorInputEvent::entry(0, OperatorInputEvent::kExchangeField.toString(),
                                            input.exchange()));
    }
    // A replayed session sends the recordings its event log holds, whatever was recorded since,
    // and the generated messages for the rest, as it did then.
    std::shared_ptr<KeyerRecordings> recordings =
        replayRunId
            ? KeyerRecordings::fromEvents(events)
            : KeyerRecordings::live(VoiceKeyerStore::standard(), settings.stationCallsign());
    // Needs record_, which one of the callbacks captures. It also precedes insertRun: when the
    // session cannot be made, no run row has been written for it.
    startRunningSession(generation, plan, std::move(replay), std::move(recordings));
    fireAndForget(storeRecordPart(record_, data_.appDatabase().insertRun(plan.metadata.toRunRow()),
                                  QStringLiteral("failed to store the session's record")),
                  QStringLiteral("contest.run"));
    // replayedDrillPlan reads this event when the run is replayed, which lets the replay drill the
    // same plan.
    if (plan.drill) {
      EventLogTableData row;
      row.runId = runId;
      row.eventType = DrillPlan::kEventType.toString();
      row.payload = plan.drill->encode();
      fireAndForget(storeRecordPart(record_, data_.appDatabase().insertEvents({row}),
                                    QStringLiteral("failed to store the drill's plan")),
                    QStringLiteral("contest.run"));
      log().info(u"Drill planned", kCategory,
                 {{QStringLiteral("runId"), runId}, {QStringLiteral("plan"), row.payload}});
    }
  } catch (...) {
    record_.reset();
    abandonStart(std::current_exception());
    throw;
  }

  // Up to here stopContest returns without effect. The run id is queued ahead of the running flag,
  // so listeners know the run before they hear that it is on.
  lifecycle_ = Lifecycle::Running;
  publish([this, runId] { emit contestRunIdStream(runId); });
  publish([this] { emit isContestRunningStream(true); });
  if (notice) publish([this, text = *notice] { emit sessionNoticeStream(text); });
}

void ContestManager::startRunningSession(quint64 generation, const ContestStartPlan& plan,
                                         std::unique_ptr<AnswerSource> replaySource,
                                         std::shared_ptr<KeyerRecordings> recordings) {
  ContestRunningManager::Config config;
  config.runId = runId_;
  config.contestType = plan.contestType;
  config.difficulty = plan.difficulty;
  config.mode = plan.mode;
  config.questionSeed = plan.seeds.questionSeed;
  // A copy, because startContest still encodes plan.drill for the event log after this call.
  if (plan.drill) config.drillPlan = std::make_shared<const DrillPlan>(*plan.drill);
  config.replaySource = std::move(replaySource);
  config.transitionGate = transitionGate_;
  // A session that has been replaced may still call back; only the current one is heard.
  const QPointer<ContestManager> self(this);
  // The QPointer turns null when the manager is destroyed, and the generation check drops calls
  // from a replaced session; both are needed.
  config.recordAnswer = [self, generation](const ContestAnswer& answer) {
    if (self && self->generation_ == generation) self->recordAnswer(answer);
  };
  config.keyerRecordings = std::move(recordings);
  config.keyerSent = [self, generation](KeyerMessage message, const QByteArray& recording) {
    if (self && self->generation_ == generation) self->recordKeyerMessage(message, recording);
  };
  config.stop = [self, generation](const QString& reason) {
    if (self && self->generation_ == generation) self->stopContest(reason);
  };
  config.recordInput = [self, generation](const OperatorInputEvent& input) {
    if (self && self->generation_ == generation) self->recordInput(input);
  };
  // No generation check here: a write may fail after the next start, and the failure still belongs
  // to the session whose record was captured.
  config.contactNotStored = [self, record = record_](const QsoTableData& row) {
    if (!self) return;
    self->noteStorageFailure(*record);
    self->publish([self, row] { emit self->unstoredContactStream(row); });
  };
  // If the factory throws, the assignment doesn't happen and running_ still holds the earlier
  // session.
  running_ = sessionFactory_(data_, contestTimer(), std::move(config));
}

// Called for a failure at any point of the try block, so it undoes steps that may not have been
// reached; contestTimer() even makes the clock if there was none.
void ContestManager::abandonStart(std::exception_ptr error) {
  // Nothing may keep running for a session that does not exist: the clock, the noise bed.
  contestTimer().stop();
  if (ListenRecorder* recorder = data_.audioPlayer().listenRecorder()) {
    recorder->finish(runId_);  // nothing of a session that never ran is kept
  }
  data_.audioPlayer().setTrainingProfile(std::nullopt);
  data_.audioPlayer().stopPlay();
  lifecycle_ = Lifecycle::Idle;
  const ErrorInfo info = describeException(error);
  log().error(u"Failed to start the training session", kCategory,
              {{QStringLiteral("runId"), runId_}}, info.text, info.stackTrace);
}

void ContestManager::stopContest(const QString& reason) {
  if (lifecycle_ != Lifecycle::Running) return;
  // Stopping turns away a second call, such as the session asking for a stop while it is being
  // stopped.
  lifecycle_ = Lifecycle::Stopping;
  ContestTimer& timer = contestTimer();
  log().info(u"Training stopped", kCategory,
             {{QStringLiteral("runId"), metadata_ ? metadata_->runId() : runId_},
              {QStringLiteral("elapsedMs"), timer.elapsedMs()},
              {QStringLiteral("answerCount"), answerCount_},
              {QStringLiteral("reason"), reason}});
  // What was heard ends here, before the stop silences anything.
  QList<EventLogTableData> heard;
  if (ListenRecorder* recorder = data_.audioPlayer().listenRecorder(); recorder && record_) {
    heard = recorder->finish(record_->runId);
  }
  timer.stop();
  // Comes before running_->stop(), so the transition count is that of the session as it ran, and
  // before takeUnstoredEvents() collects the last rows.
  recordInput(OperatorInputEvent::stop(timer.sessionTimeMs(), reason,
                                       running_ ? running_->transitionCount() : 0));
  if (running_) running_->stop();
  data_.audioPlayer().setTrainingProfile(std::nullopt);
  data_.audioPlayer().stopPlay();
  // A new start is possible from here, even while finishSession is still writing. That is why the
  // task gets its own copies and a share of the record instead of reading the members.
  lifecycle_ = Lifecycle::Idle;
  publish([this] { emit isContestRunningStream(false); });

  if (metadata_ && contestType_ && record_) {
    QList<EventLogTableData> lastEvents = takeUnstoredEvents();
    lastEvents.append(heard);
    fireAndForget(finishSession(record_, std::move(lastEvents), *metadata_, contestType_, reason),
                  QStringLiteral("contest.review"));
  }
  // Done after the last rows have been handed over. The run id, metadata and running session stay,
  // since their accessors also answer for the last session; resetting record_ drops just this
  // object's share.
  recordedEvents_.clear();
  answerCount_ = 0;
  loggedRecordings_.clear();
  unstoredEvents_.clear();
  record_.reset();
}

}  // namespace voxpile
