// Drill sessions on the real engine in virtual time: a history of mistakes in the database, the
// drill planned from it at the start, callers drawn for the plan, the plan kept with the session
// and a replay that drills the same however the history has grown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSet>

#include "dxcc/dxcc_accent.h"
#include "support/scripted_operator.h"
#include "support/session_harness.h"
#include "support/wait.h"
#include "training/copy_history.h"
#include "training/drill_plan.h"
#include "training/session_replay.h"
#include "training/session_summaries.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::IsEmpty;

// A past session at `difficulty` with contacts logged as `copies` (sent, typed).
void logPastSession(SessionHarness& h, const QString& runId, const QString& difficulty,
                    const QList<std::pair<QString, QString>>& copies) {
  RunTableData run;
  run.runId = runId;
  run.contestId = u"CQ-WPX"_s;
  run.contestName = u"CQ WPX"_s;
  run.modeId = u"run"_s;
  run.difficultyId = difficulty;
  run.startedAtUtc = 1714564800000;
  waitOrThrow(h.database().insertRun(run));
  for (const auto& [sent, typed] : copies) {
    QsoTableData row;
    row.runId = runId;
    row.stationCallsign = u"W1AW"_s;
    row.callsignCorrect = sent;
    row.callsign = typed;
    row.exchangeCorrect = u"59 001"_s;
    row.exchange = u"59 001"_s;
    ASSERT_TRUE(waitOrThrow(h.database().insertQso(row)).has_value());
  }
  h.settle();
}

// The plan a session stored in its event log; none when it stored none.
std::optional<DrillPlan> storedPlan(SessionHarness& h, const QString& runId) {
  std::optional<DrillPlan> plan;
  for (const EventLogTableData& row : h.eventRows(runId)) {
    if (row.eventType == DrillPlan::kEventType) plan = DrillPlan::decode(row.payload);
  }
  return plan;
}

QStringList noticesOf(SessionHarness& h) {
  auto notices = std::make_shared<QStringList>();
  QObject::connect(&h.manager(), &ContestManager::sessionNoticeStream, &h.manager(),
                   [notices](const QString& notice) { notices->append(notice); });
  h.start();
  h.settle();
  return *notices;
}

// The calls served in a run, as its event log keeps them.
QStringList storedCalls(SessionHarness& h, const QString& runId) {
  QStringList calls;
  for (const EventLogTableData& row : h.eventRows(runId)) {
    if (row.eventType != DrillPlan::kEventType) {
      calls.append(TrainingRunEvent::decode(row.payload).callsign());
    }
  }
  return calls;
}

QStringList callsOf(const QList<TrainingRunEvent>& answers) {
  QStringList calls;
  for (const TrainingRunEvent& answer : answers) calls.append(answer.callsign());
  return calls;
}

// An operator who hears Japanese M as N and drops Russian 7s: the drill works on exactly that,
// at the difficulty still copied more often than not, with Japanese and Russian callers whose
// calls hold M or 7; its review compares, and a replay drills the same after the history grew.
TEST(DrillSession, DrillsTheOperatorsOwnMistakesAndReplaysTheSamePlan) {
  SessionHarness h({.modeId = u"drill"_s, .difficultyId = u"beginner"_s, .durationMinutes = 3});
  logPastSession(h, u"past-standard"_s, u"standard"_s,
                 {{u"JA1MAB"_s, u"JA1NAB"_s}, {u"JH2AM"_s, u"JH2AN"_s}, {u"JA3MM"_s, u"JA3NM"_s},
                  {u"UA7ABC"_s, u"UAABC"_s}, {u"RA7AA"_s, u"RAAA"_s}, {u"JA1XYZ"_s, u"JA1XYZ"_s},
                  {u"K1ABC"_s, u"K1ABC"_s}, {u"K2ABC"_s, u"K2ABC"_s}, {u"W3XYZ"_s, u"W3XYZ"_s},
                  {u"W4XYZ"_s, u"W4XYZ"_s}, {u"N5XYZ"_s, u"N5XYZ"_s}, {u"N6XYZ"_s, u"N6XYZ"_s}});
  logPastSession(h, u"past-advanced"_s, u"advanced"_s,
                 {{u"JA1MAA"_s, u"JA1NAA"_s}, {u"K7ABC"_s, u"K7ABC"_s}});

  ScriptedOperator op(h);
  const QStringList notices = noticesOf(h);
  ASSERT_TRUE(h.isRunning());
  // Russian calls were all copied wrong, four Japanese in five.
  EXPECT_EQ(notices, QStringList{u"Drilling M as N and 7 dropped, with Russian and Japanese "
                                 u"callers, at Standard."_s});
  const QString drillRun = h.runId();
  const std::optional<DrillPlan> plan = storedPlan(h, drillRun);
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->confusions().size(), 2);
  EXPECT_EQ(plan->confusions()[0].confusion, (Confusion{u'M', u'N'}));
  EXPECT_EQ(plan->confusions()[1].confusion, (Confusion{u'7', QChar()}));

  const QList<ScriptedOperator::Contact> contacts = op.workUntilStopped();
  h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 5'000);
  ASSERT_EQ(h.reviews().size(), 1);
  const TrainingRunReview& review = h.reviews().first();
  EXPECT_EQ(review.metadata().modeId(), u"drill"_s);
  // 42 % of the standard contacts went wrong, half of the advanced ones.
  EXPECT_EQ(review.metadata().difficultyId(), u"standard"_s);
  ASSERT_GE(contacts.size(), 6);
  QSet<QString> accents;
  for (const ScriptedOperator::Contact& contact : contacts) {
    SCOPED_TRACE(contact.call.toStdString());
    EXPECT_TRUE(contact.call.contains(u'M') || contact.call.contains(u'7'));
    accents.insert(obtainAccentByDxccId(h.data().dxccManager().findCallsignDxccId(contact.call)));
  }
  EXPECT_TRUE(accents.subtract({u"JP"_s, u"RU"_s}).isEmpty());
  // A perfect operator: every drilled confusion became rarer, or did not come up.
  for (const DrillOutcome& outcome : drillOutcomes(*plan, h.qsos())) {
    EXPECT_EQ(outcome.during.count, 0);
  }

  // The drill's own contacts are history now: a plan made today would count more sent Ms.
  const DrillPlan today = planDrill(
      DrillHistory::from(CopyHistory::fromLoggedCopies(
          waitOrThrow(h.database().loggedCopies()), h.data().dxccManager())),
      TrainingDifficulty::Beginner);
  ASSERT_NE(today, *plan);

  const QStringList drillCalls = storedCalls(h, drillRun);
  arrangeReplay(h.settings(), review);
  ScriptedOperator replayer(h);
  const QStringList replayNotices = noticesOf(h);
  ASSERT_TRUE(h.isRunning());
  EXPECT_EQ(replayNotices, notices);
  EXPECT_EQ(storedPlan(h, h.runId()), plan);
  EXPECT_EQ(h.manager().metadata()->difficultyId(), u"standard"_s);
  replayer.workUntilStopped();
  h.advanceUntil([&] { return h.reviews().size() == 2; }, 5'000);
  // The same stations in the same order, as far as the replay went.
  const QStringList replayCalls = storedCalls(h, h.runId());
  ASSERT_GE(replayCalls.size(), 5);
  EXPECT_EQ(replayCalls.mid(0, 5), drillCalls.mid(0, 5));
  // Both the drill and its replay are in the progress history.
  EXPECT_EQ(waitOrThrow(h.database().sessionSummaries()),
            (QList<SessionSummaryTableData>{sessionSummaryOf(h.reviews()[0]),
                                            sessionSummaryOf(h.reviews()[1])}));
  EXPECT_THAT(h.unhandledErrors(), IsEmpty());
}

// Without a mistake in the history the drill says so and serves the callers of a run from the
// same seed, at the difficulty chosen in the settings.
TEST(DrillSession, WithNothingToDrillRunsAsANormalRunAndSaysSo) {
  SessionHarness run({.modeId = u"run"_s, .difficultyId = u"advanced"_s, .questionSeed = 777});
  run.start();
  ASSERT_TRUE(run.isRunning());
  const QStringList runCalls = callsOf(run.answers());

  SessionHarness h({.modeId = u"drill"_s, .difficultyId = u"advanced"_s, .questionSeed = 777});
  logPastSession(h, u"all-right"_s, u"standard"_s,
                 {{u"JA1MAB"_s, u"JA1MAB"_s}, {u"K1ABC"_s, u"K1ABC"_s}});
  const QStringList notices = noticesOf(h);
  ASSERT_TRUE(h.isRunning());
  EXPECT_EQ(notices,
            QStringList{u"No mistakes to drill yet: this session runs as a normal run."_s});
  EXPECT_EQ(callsOf(h.answers()), runCalls);
  const std::optional<DrillPlan> plan = storedPlan(h, h.runId());
  ASSERT_TRUE(plan.has_value());
  EXPECT_TRUE(plan->isFallback());
  EXPECT_EQ(h.manager().metadata()->difficultyId(), u"advanced"_s);
  EXPECT_EQ(h.manager().metadata()->modeId(), u"drill"_s);
  h.stop();
  h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 5'000);
  EXPECT_THAT(h.unhandledErrors(), IsEmpty());
}

}  // namespace
}  // namespace voxpile
