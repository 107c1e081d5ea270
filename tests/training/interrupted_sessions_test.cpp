// Sessions cut short: at the next start each one with contacts gets its review from what was
// stored, and every one is marked ended, once.
#include "training/interrupted_sessions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include "common/manual_scheduler.h"
#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "contest_type/station_exchange_settings.h"
#include "db/app_database.h"
#include "support/temp_settings.h"
#include "support/wait.h"
#include "training/session_history.h"
#include "training/session_summaries.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::IsEmpty;

// Rows are written the way a running session would leave them, then the start-up recovery is run
// over them and its effects are read back. A session passes through startRun, then logContact and
// logAnswer, and stays unfinished until recover() or finishRun gives it an end. The recovery reads
// the database and the settings together, so each test checks both: the reviews returned, the
// history kept in the settings, and the end stored in the run's row. Running recover() twice shows
// that a session handled once is not handled again.
constexpr qint64 kStartedAt = 1714564800000;  // 2024-05-01 12:00 UTC

class InterruptedSessionsTest : public BundledDxccTest {
 protected:
  // The same callsign is used for the stored contacts and for the contest type that recomputes the
  // score, so the two scores can be compared.
  InterruptedSessionsTest() { settings.settings().setStationCallsign(u"W1AW"_s); }

  // Leaves the end time and end reason unset, which is what makes the run count as unfinished.
  RunTableData startRun(const QString& runId, qint64 startedAt = kStartedAt) {
    RunTableData run;
    run.runId = runId;
    run.contestId = u"CQ-WPX"_s;
    run.contestName = u"CQ WPX"_s;
    run.modeId = u"run"_s;
    run.difficultyId = u"standard"_s;
    run.questionSeed = 11;
    run.audioSeed = 12;
    run.startedAtUtc = startedAt;
    waitOrThrow(database.insertRun(run));
    return run;
  }
  // Seconds count from the start of the session. An empty `logged` means the call was copied
  // correctly, so an empty logged call cannot be expressed here.
  void logContact(const QString& runId, qint64 seconds, const QString& call,
                  const QString& logged = {}) {
    QsoTableData row;
    row.runId = runId;
    row.utcInSeconds = seconds;
    row.stationCallsign = u"W1AW"_s;
    row.callsignCorrect = call;
    row.callsign = logged.isEmpty() ? call : logged;
    row.exchange = row.exchangeCorrect = u"1"_s;
    ASSERT_TRUE(waitOrThrow(database.insertQso(row)).has_value());
  }
  // Takes milliseconds, while logContact takes seconds: 81'500 here lies after a contact at 75.
  void logAnswer(const QString& runId, qint64 elapsedMs) {
    EventLogTableData row;
    row.runId = runId;
    row.elapsedMs = elapsedMs;
    row.eventType = u"answer"_s;
    row.payload = u"{}"_s;
    waitOrThrow(database.insertEvents({row}));
  }
  // Returns the reviews added by this pass, not the whole history.
  QList<TrainingRunReview> recover() {
    return waitOrThrow(reviewInterruptedSessions(database, settings.settings(), dxcc()));
  }

  // Declared before the settings, which are constructed with it.
  ManualScheduler scheduler;
  TempSettings settings{scheduler};
  AppDatabase database{[]() -> QCoro::Task<DatabaseBootstrap> { co_return DatabaseBootstrap{}; }};
};

TEST_F(InterruptedSessionsTest, ASessionWithContactsIsReviewedFromWhatWasStoredOnce) {
  startRun(u"cut"_s);
  logContact(u"cut"_s, 30, u"K2XX"_s);
  // N2QR logged for N2QQ is the one callsign error expected below.
  logContact(u"cut"_s, 75, u"N2QQ"_s, u"N2QR"_s);
  logAnswer(u"cut"_s, 0);
  logAnswer(u"cut"_s, 81'500);  // the station called after the last contact

  const QList<TrainingRunReview> added = recover();
  // Stops the test here if nothing was added, since added[0] is read next.
  ASSERT_EQ(added.size(), 1);
  const TrainingRunReview& review = added[0];
  EXPECT_EQ(review.endReason(), u"interrupted"_s);
  EXPECT_EQ(review.metadata().runId(), u"cut"_s);
  EXPECT_EQ(review.metadata().contestId(), u"CQ-WPX"_s);
  // The two seeds differ, so swapping them would show.
  EXPECT_EQ(review.metadata().questionSeed(), 11);
  EXPECT_EQ(review.metadata().audioSeed(), 12);
  EXPECT_EQ(review.metadata().startedAt().toMSecsSinceEpoch(), kStartedAt);
  // It ran at least until the last thing it stored.
  EXPECT_EQ(review.endedAt().toMSecsSinceEpoch(), kStartedAt + 81'500);
  EXPECT_EQ(review.qsoCount(), 2);
  EXPECT_EQ(review.callsignErrors(), 1);
  // The expected score is worked out from the stored rows with the real calculator, so a change of
  // the contest's points does not break this test.
  const QList<QsoTableData> qsos = waitOrThrow(database.qsosOfRun(u"cut"_s));
  const auto type = createContestType(ContestRegistry::byId(u"CQ-WPX"_s), dxcc(), u"W1AW"_s,
                                      stationExchangeConfig(settings.settings(), u"CQ-WPX"_s));
  EXPECT_EQ(review.score(), type->scoreCalculator().calculateScore(qsos).score());
  // Without this, two scores of zero would also agree.
  EXPECT_GT(review.score(), 0);

  // In the history (and on disk), and marked ended: the next start adds nothing.
  EXPECT_EQ(sessionHistory(settings.settings()), added);
  EXPECT_EQ(waitOrThrow(database.sessionSummaries()),
            QList<SessionSummaryTableData>{sessionSummaryOf(review)});
  EXPECT_EQ(waitOrThrow(database.runById(u"cut"_s))->endReason, u"interrupted"_s);
  EXPECT_THAT(recover(), IsEmpty());
  EXPECT_EQ(sessionHistory(settings.settings()).size(), 1);
}

TEST_F(InterruptedSessionsTest, SessionsWithoutContactsOrAlreadyReviewedAreOnlyMarkedEnded) {
  startRun(u"empty"_s);
  // An event without a contact is not enough for a review.
  logAnswer(u"empty"_s, 0);
  // Cut short after its review was kept but before its end was marked.
  startRun(u"kept"_s, kStartedAt + 1'000);
  logContact(u"kept"_s, 10, u"K2XX"_s);
  TrainingRunMetadata::Fields metadata;
  metadata.runId = u"kept"_s;
  metadata.startedAt = QDateTime::fromMSecsSinceEpoch(kStartedAt + 1'000, Qt::UTC);
  TrainingRunReview::Fields fields;
  fields.metadata = TrainingRunMetadata(metadata);
  // One minute after the start. The only contact is at 10 s, so an end taken from the stored rows
  // would differ from this one.
  fields.endedAt = QDateTime::fromMSecsSinceEpoch(kStartedAt + 61'000, Qt::UTC);
  fields.qsoCount = 1;
  // Differs from "interrupted", which shows below whether the end came from the kept review.
  fields.endReason = u"duration_elapsed"_s;
  saveSessionReview(settings.settings(), TrainingRunReview(fields));
  // One that ended properly is left alone.
  startRun(u"done"_s, kStartedAt + 2'000);
  logContact(u"done"_s, 10, u"K2XX"_s);
  ASSERT_TRUE(waitOrThrow(database.finishRun(u"done"_s, kStartedAt + 9'000, u"stopped"_s)));

  EXPECT_THAT(recover(), IsEmpty());
  EXPECT_THAT(waitOrThrow(database.unfinishedRuns()), IsEmpty());
  EXPECT_EQ(waitOrThrow(database.runById(u"empty"_s))->endReason, u"interrupted"_s);
  // The kept review supplies both the reason and the time of the end.
  EXPECT_EQ(waitOrThrow(database.runById(u"kept"_s))->endReason, u"duration_elapsed"_s);
  EXPECT_EQ(waitOrThrow(database.runById(u"kept"_s))->endedAtUtc, kStartedAt + 61'000);
  EXPECT_EQ(waitOrThrow(database.runById(u"done"_s))->endReason, u"stopped"_s);
  // Still the review saved above: neither "empty" nor "done" added one, and "kept" was not added
  // twice.
  EXPECT_EQ(sessionHistory(settings.settings()).size(), 1);
}

}  // namespace
}  // namespace voxpile
