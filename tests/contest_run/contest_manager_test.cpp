// The session owner: starting, stopping for each reason, the records it keeps, and a start whose
// running session cannot be made.
#include "contest_run/contest_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/fire_and_forget.h"
#include "contest_run/contest_operation_event_handler.h"
#include "contest_run/contest_timer.h"
#include "contest_run/session_fixture.h"
#include "contest_type/contest_type.h"
#include "support/log_capture.h"
#include "training/operator_input_event.h"
#include "training/session_history.h"
#include "training/session_station_record.h"
#include "training/session_summaries.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs a real session manager on test services and keeps what it emits in lists. Session time is
// the virtual clock in s.scheduler and moves only when a test advances or plays it, while storage
// and the review finish on their own, so tests wait for those with settle. A test changes the pool
// or settings before start(), then reads the lists, the database or the settings.
class ContestManagerTest : public ::testing::Test {
 protected:
  ContestManagerTest() : manager(s.data) {
    s.callsigns.callsigns() = {u"K1ABC"_s, u"W9XYZ"_s, u"N2QQ"_s};
    s.settings.setContestDuration(10);
    QObject::connect(&manager, &ContestManager::isContestRunningStream,
                     [this](bool running) { runningStream.append(running); });
    QObject::connect(&manager, &ContestManager::contestRunIdStream,
                     [this](const QString& id) { runIds.append(id); });
    // Both lists grow in the same call, so recordsStored[i] tells whether the record behind
    // reviews[i] was stored.
    QObject::connect(&manager, &ContestManager::reviewStream,
                     [this](const TrainingRunReview& review, bool stored) {
                       reviews.append(review);
                       recordsStored.append(stored);
                     });
    QObject::connect(&manager, &ContestManager::storageFailedStream,
                     [this](const QString& runId) { storageFailures.append(runId); });
  }
  // Stops in the destructor body, while the lists the slots append to are still alive; they are
  // declared after manager and so are destroyed before it. Many tests have already stopped by
  // then, which relies on a stop when idle doing nothing.
  ~ContestManagerTest() override { manager.stopContest(); }

  // An exception from the start is thrown on to the test, but a start that is merely refused
  // returns normally. Nothing here asserts that a session runs, so the refusal test can use it
  // too.
  void start() {
    waitOrThrow(manager.startContest());
    SessionServices::settle([] { return true; });
  }
  // The review arrives some time after stopContest() has returned. This is satisfied by the first
  // review, so a test with a second session has to wait for the list's size instead.
  bool reviewed() {
    return SessionServices::settle([&] { return !reviews.isEmpty(); });
  }
  // Reads again until rows appear and returns the first non-empty result; if none come in time the
  // list is empty, so callers check the size. To show that a log is still empty, read the database
  // directly rather than wait here.
  QList<EventLogTableData> eventLog(const QString& runId) {
    QList<EventLogTableData> rows;
    SessionServices::settle([&] {
      rows = waitOrThrow(s.database().eventsOfRun(runId));
      return !rows.isEmpty();
    });
    return rows;
  }
  // Puts a contact straight into the database under the current run's id, without operating the
  // session, so a session must have been started first. The seconds are the values that
  // recentCurrentRunQsoTimes() later returns.
  void logRow(qint64 seconds, const QString& call) {
    QsoTableData row;
    row.runId = manager.contestRunId();
    row.callsign = call;
    row.exchange = u"1"_s;
    row.utcInSeconds = seconds;
    ASSERT_TRUE(waitOrThrow(s.database().insertQso(row)).has_value());
  }

  // Must stay above manager, which is built from s.data: members are constructed in this order and
  // destroyed in reverse, so the services outlive the manager.
  SessionServices s;
  ContestManager manager;
  QList<bool> runningStream;
  QStringList runIds;
  QList<TrainingRunReview> reviews;
  QList<bool> recordsStored;
  QStringList storageFailures;
};

TEST_F(ContestManagerTest, StopByStopWritesTheReviewAndTheEventLog) {
  start();
  ASSERT_TRUE(manager.isContestRunning());
  const QString runId = manager.contestRunId();
  EXPECT_EQ(runIds, QStringList{runId});
  EXPECT_THAT(runningStream, ElementsAre(true));
  EXPECT_EQ(manager.answerSourceLabel(), u"live");
  EXPECT_TRUE(manager.contestTimer().isRunning());
  ASSERT_TRUE(s.heard(1));
  s.scheduler.advance(4'000);

  manager.stopContest();
  // Checked without waiting: the timer, the player and the session's random source are already
  // down when stopContest() returns. Only the review needs a wait.
  EXPECT_FALSE(manager.isContestRunning());
  EXPECT_FALSE(manager.contestTimer().isRunning());
  EXPECT_TRUE(s.player.isStopped());
  EXPECT_EQ(s.loader.sessionRandom(), nullptr);
  ASSERT_TRUE(reviewed());
  EXPECT_THAT(runningStream, ElementsAre(true, false));
  EXPECT_EQ(reviews[0].endReason(), u"stopped");
  EXPECT_EQ(reviews[0].metadata().runId(), runId);
  EXPECT_EQ(reviews[0].score(), 0);
  ASSERT_EQ(sessionHistory(s.settings).size(), 1);
  EXPECT_EQ(sessionHistory(s.settings)[0], reviews[0]);
  // Its summary is stored before the review is shown, a session without contacts included.
  EXPECT_EQ(waitOrThrow(s.database().sessionSummaries()),
            QList<SessionSummaryTableData>{sessionSummaryOf(reviews[0])});

  // The station's settings, the answer served, and the stop four seconds in.
  const QList<EventLogTableData> events = eventLog(runId);
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ(events[0].eventType, u"station");
  EXPECT_EQ(SessionStationRecord::decode(events[0].payload),
            SessionStationRecord::fromSettings(s.settings, u"CQ-WPX"_s));
  EXPECT_EQ(events[1].eventType, u"answer");
  // The first answer is served at the very start, before the clock has moved, hence 0 here against
  // 4000 for the stop.
  EXPECT_EQ(events[1].elapsedMs, 0);
  EXPECT_TRUE(events[1].payload.startsWith(u"{\"elapsedMs\":0,\"type\":\"answer\",\"callsign\":"));
  EXPECT_EQ(OperatorInputEvent::decode(events[2].payload),
            OperatorInputEvent::stop(4'000, u"stopped"_s, 0));
  EXPECT_TRUE(manager.recordedAnswers().isEmpty());
}

TEST_F(ContestManagerTest, TheRecordIsWrittenAsTheSessionRunsAndEndedOnceTheReviewIsKept) {
  start();
  const QString runId = manager.contestRunId();
  ASSERT_TRUE(s.heard(1));
  // Before the first second has passed, only the session's row is stored...
  const auto unfinished = [&] { return waitOrThrow(s.database().unfinishedRuns()); };
  // The row may land after the start has returned, so this waits for it without advancing the
  // virtual clock. That keeps the check for an empty event log below inside the first second.
  ASSERT_TRUE(SessionServices::settle([&] { return unfinished().size() == 1; }));
  EXPECT_EQ(unfinished()[0].runId, runId);
  EXPECT_EQ(unfinished()[0].questionSeed, manager.metadata()->questionSeed());
  EXPECT_EQ(unfinished()[0].startedAtUtc, manager.metadata()->startedAt().toMSecsSinceEpoch());
  EXPECT_TRUE(waitOrThrow(s.database().eventsOfRun(runId)).isEmpty());
  // ...and within a second the station's settings and the answers served so far are there too: a
  // kill now loses nothing.
  s.scheduler.advance(1'000);
  EXPECT_EQ(eventLog(runId).size(), 2);
  EXPECT_TRUE(manager.isContestRunning());

  manager.stopContest();
  ASSERT_TRUE(reviewed());
  EXPECT_THAT(recordsStored, ElementsAre(true));
  EXPECT_THAT(storageFailures, IsEmpty());
  // Written once, not again at the stop, which comes after them.
  EXPECT_EQ(waitOrThrow(s.database().eventsOfRun(runId)).size(), 3);
  const std::optional<RunTableData> run = waitOrThrow(s.database().runById(runId));
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->endReason, u"stopped"_s);
  EXPECT_EQ(run->endedAtUtc, reviews[0].endedAt().toMSecsSinceEpoch());
  EXPECT_THAT(unfinished(), IsEmpty());
}

TEST_F(ContestManagerTest, AnEventLogThatCannotBeStoredIsToldOnceAndTheSessionIsNotReplayable) {
  s.failWritesTo(u"event_log_table"_s);
  LogCapture capture;
  start();
  ASSERT_TRUE(s.heard(1));
  s.scheduler.advance(1'000);
  ASSERT_TRUE(SessionServices::settle([&] { return !storageFailures.isEmpty(); }));
  EXPECT_EQ(storageFailures, QStringList{manager.contestRunId()});
  // Training goes on.
  EXPECT_TRUE(manager.isContestRunning());
  manager.stopContest();
  ASSERT_TRUE(reviewed());
  EXPECT_THAT(recordsStored, ElementsAre(false));
  // The stop tries to store the log again and fails again, yet the count stays at one: a run's
  // failure is announced once, however many writes fail.
  EXPECT_EQ(storageFailures.size(), 1);
  EXPECT_EQ(sessionHistory(s.settings).size(), 1);

  // The next session starts with a clean slate.
  s.settings.setContestDuration(10);
  start();
  manager.stopContest();
  ASSERT_TRUE(SessionServices::settle([&] { return reviews.size() == 2; }));
  // It served an answer in its first second and stopped before storing it; the stop fails too.
  EXPECT_THAT(recordsStored, ElementsAre(false, false));
  EXPECT_EQ(storageFailures.size(), 2);
}

TEST_F(ContestManagerTest, AOneMinuteSessionStopsAfterItsSixtiethTick) {
  s.settings.setContestDuration(1);
  start();
  ASSERT_TRUE(s.heard(1));
  // One millisecond short of the sixtieth tick: 59,999 ms must leave the session running, and the
  // 1 ms after it must end it.
  s.scheduler.advance(59'999);
  EXPECT_TRUE(manager.isContestRunning());
  s.scheduler.advance(1);
  EXPECT_FALSE(manager.isContestRunning());
  ASSERT_TRUE(reviewed());
  EXPECT_EQ(reviews[0].endReason(), u"duration_elapsed");
  // After the stop nothing plays or fires.
  SessionServices::settle([] { return false; }, 200);
  const auto clips = s.engine->clips().size();
  s.scheduler.advance(600'000);
  EXPECT_EQ(s.engine->clips().size(), clips);
  EXPECT_EQ(s.scheduler.pendingTimers(), 0);
}

TEST_F(ContestManagerTest, WorkingTheLastStationOfThePoolEndsTheSession) {
  // With a single call in the pool, one logged contact uses it up. The session still has its ten
  // minutes, so the end reason tells this stop apart from one by the clock.
  s.callsigns.callsigns() = {u"K1ABC"_s};
  start();
  auto handler = manager.contestRunningManager()->contestOperationEventHandler();
  ASSERT_TRUE(s.heard(1));
  // Taken now because the recorded answers are empty once the session has stopped, and the correct
  // exchange is needed to have the contact counted as correct.
  const QString exchange = manager.recordedAnswers().at(0).exchange();
  s.input.setHisCall(u"K1ABC"_s);
  // Launched without waiting for its result; the playUntil calls that follow carry the session on.
  // The clips count from the start: the station's call is the first, so the report is the second
  // and the exchange the third.
  fireAndForget(handler->handleOperationEvent(OperationEvent::Submit), u"test"_s);
  ASSERT_TRUE(s.playUntilHeard(3));  // the report, then the station's exchange
  s.input.setExchange(exchange);
  fireAndForget(handler->handleOperationEvent(OperationEvent::Submit), u"test"_s);
  ASSERT_TRUE(s.playUntil([&] { return !manager.isContestRunning(); }));
  ASSERT_TRUE(reviewed());
  EXPECT_EQ(reviews[0].endReason(), u"callsign_pool_exhausted");
  EXPECT_EQ(reviews[0].qsoCount(), 1);
  EXPECT_EQ(reviews[0].correctCount(), 1);
  EXPECT_GT(reviews[0].score(), 0);
}

TEST_F(ContestManagerTest, ABlankPoolRefusesALiveSessionAndPublishesNothing) {
  // The list holds two entries, so a check on its size alone would let the session start; blank
  // and whitespace-only calls must not count as stations.
  s.callsigns.callsigns() = {u""_s, u"   "_s};
  LogCapture capture;
  start();
  EXPECT_EQ(manager.lifecycle(), ContestManager::Lifecycle::Idle);
  EXPECT_THAT(runningStream, IsEmpty());
  EXPECT_THAT(runIds, IsEmpty());
  EXPECT_FALSE(manager.contestTimer().isRunning());
  EXPECT_TRUE(s.player.isStopped());
  EXPECT_THAT(capture.lines().join(u'\n').toStdString(),
              HasSubstr("Cannot start training with an empty callsign pool"));
  EXPECT_TRUE(s.settings.questionSeed().has_value());  // the seeds were fixed all the same
}

TEST_F(ContestManagerTest, ASessionThatCannotBeMadeLeavesNothingRunningAndTheNextStartWorks) {
  // Only the answer source is swapped; the rest goes through the real start, so the failure comes
  // from inside it, after the manager has begun its preparations.
  manager.setSessionFactoryForTesting(
      [](const ContestDataManager& data, ContestTimer& timer, ContestRunningManager::Config config) {
        config.replaySource = std::make_unique<FailingSource>();
        return ContestRunningManager::start(data, timer, std::move(config));
      });
  LogCapture capture;
  // Unlike the blank pool, which is refused with a log line, this failure reaches the caller as an
  // exception.
  EXPECT_THROW(waitOrThrow(manager.startContest()), std::runtime_error);
  EXPECT_FALSE(manager.isContestRunning());
  EXPECT_EQ(manager.lifecycle(), ContestManager::Lifecycle::Idle);
  EXPECT_FALSE(manager.contestTimer().isRunning());
  EXPECT_TRUE(s.player.isStopped());
  EXPECT_EQ(s.loader.sessionRandom(), nullptr);
  SessionServices::settle([] { return false; }, 100);
  EXPECT_THAT(runningStream, IsEmpty());
  EXPECT_THAT(capture.lines().join(u'\n').toStdString(), HasSubstr("Failed to start the training session"));
  // Two virtual minutes would set off a timer left behind by the failed start, and it would show
  // up as a clip.
  s.scheduler.advance(120'000);
  EXPECT_TRUE(s.engine->clips().isEmpty());

  manager.setSessionFactoryForTesting(&ContestRunningManager::start);
  start();
  EXPECT_TRUE(manager.isContestRunning());
  EXPECT_THAT(runningStream, ElementsAre(true));
  EXPECT_TRUE(s.heard(1));
}

TEST_F(ContestManagerTest, ARecordedRunIsReplayedAndARunWithoutEventsFallsBackToItsSeeds) {
  start();
  const QString recorded = manager.contestRunId();
  const QString first = manager.recordedAnswers().at(0).callsign();
  manager.stopContest();
  // Also a barrier: the replay below needs the recorded answers, so the station, answer and stop
  // rows must be stored before it starts.
  ASSERT_EQ(eventLog(recorded).size(), 3);

  s.settings.setPendingReplayRunId(recorded);
  start();
  EXPECT_EQ(manager.answerSourceLabel(), u"recorded-replay");
  // The start uses up the request, so a later session does not replay by accident and the next
  // replay has to be asked for anew.
  EXPECT_FALSE(s.settings.pendingReplayRunId().has_value());
  EXPECT_EQ(manager.recordedAnswers().at(0).callsign(), first);
  manager.stopContest();

  LogCapture capture;
  s.settings.setPendingReplayRunId(u"never-recorded"_s);
  start();
  EXPECT_EQ(manager.answerSourceLabel(), u"seed-replay");
  EXPECT_THAT(capture.lines().join(u'\n').toStdString(),
              HasSubstr("No recorded answers available; starting practice from seed"));
}

TEST_F(ContestManagerTest, TheSameQuestionSeedServesTheSameStations) {
  // The lock goes with the seed so that the second start uses 12345 again, as the metadata check
  // confirms.
  s.settings.setLockQuestionSeed(true);
  s.settings.setQuestionSeed(12345);
  start();
  const QString first = manager.recordedAnswers().at(0).callsign();
  const QString exchange = manager.recordedAnswers().at(0).exchange();
  manager.stopContest();
  start();
  EXPECT_EQ(manager.metadata()->questionSeed(), 12345);
  EXPECT_EQ(manager.recordedAnswers().at(0).callsign(), first);
  EXPECT_EQ(manager.recordedAnswers().at(0).exchange(), exchange);
}

TEST_F(ContestManagerTest, RecentQsoTimesSkipDuplicatesAndKeepTheLatestSix) {
  start();
  logRow(10, u"K1ABC"_s);
  logRow(20, u"k1abc"_s);
  logRow(30, u"W9XYZ"_s);
  // The second row differs from the first only in letter case, so it is a duplicate; the earlier
  // time, 10, is kept and 20 is dropped.
  EXPECT_THAT(waitOrThrow(manager.recentCurrentRunQsoTimes()), ElementsAre(10, 30));
  // Adds eight distinct calls, N0AA to N7AA, at 40 to 110. With 10 and 30 that makes ten times, of
  // which the latest six, 60 to 110, come back in ascending order.
  for (int i = 0; i < 8; ++i) logRow(40 + i * 10, u"N%1AA"_s.arg(i));
  EXPECT_THAT(waitOrThrow(manager.recentCurrentRunQsoTimes()),
              ElementsAre(60, 70, 80, 90, 100, 110));
}

TEST_F(ContestManagerTest, StoppingWhenIdleDoesNothingAtAll) {
  LogCapture capture;
  manager.stopContest();
  // The condition never holds, so this waits out its whole limit and gives a late signal or log
  // line the chance to appear before the lists are checked.
  SessionServices::settle([] { return false; }, 50);
  EXPECT_THAT(capture.lines(), IsEmpty());
  EXPECT_THAT(runningStream, IsEmpty());
  EXPECT_THAT(reviews, IsEmpty());
}

}  // namespace
}  // namespace voxpile
