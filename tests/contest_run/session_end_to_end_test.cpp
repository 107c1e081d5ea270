// Whole training sessions on the real engine in virtual time: the committed voices and callsign
// pool, a SQLite file, the mixer playing into a virtual sound card, keys through the application's
// event filter and a scripted operator at the keyboard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include "contest_run/contest_running_manager.h"
#include "contest_run/contest_timer.h"
#include "contest_run/score_manager.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "support/scripted_operator.h"
#include "support/session_harness.h"
#include "support/single_call_states.h"
#include "training/session_history.h"

namespace voxpile {
namespace {

using Mistake = ScriptedOperator::Mistake;
using ::testing::IsEmpty;

QStringList errorLines(SessionHarness& h) {
  QStringList errors;
  for (const QString& line : h.log().lines()) {
    if (line.contains(QStringLiteral(" ERROR ")) || line.contains(QStringLiteral(" FATAL "))) {
      errors.append(line);
    }
  }
  return errors;
}

std::shared_ptr<ScoreManager> scoreOf(SessionHarness& h) {
  return h.manager().contestRunningManager()->scoreManager();
}

// A score as "qsos/mults/score", readable in a failure message.
std::string shown(const ScoreData& s) {
  return std::to_string(s.qsos()) + "/" + std::to_string(s.mults()) + "/" +
         std::to_string(s.score());
}

// --- a perfect operator through whole sessions ---

struct SessionCase {
  const char* mode;
  const char* difficulty;
};

// Names the case in ctest's list and in failure messages.
void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.mode << '/' << c.difficulty; }

class PerfectOperatorTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(PerfectOperatorTest, WorksATenMinuteSessionWithEveryContactLoggedAndRight) {
  SessionHarness h({.modeId = QString::fromLatin1(GetParam().mode),
                    .difficultyId = QString::fromLatin1(GetParam().difficulty),
                    .durationMinutes = 10});
  ScriptedOperator op(h);
  h.start();
  ASSERT_TRUE(h.isRunning());
  const qint64 startedAt = h.scheduler().now();
  const QList<ScriptedOperator::Contact> contacts = op.workUntilStopped();
  h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 5'000);

  ASSERT_FALSE(h.isRunning());
  EXPECT_GE(h.scheduler().now() - startedAt, 600'000);
  EXPECT_LT(h.scheduler().now() - startedAt, 620'000);
  // A contact takes a few seconds of audio each way; ten minutes hold dozens.
  EXPECT_GE(contacts.size(), 25) << "contacts worked in ten minutes";

  const QList<QsoTableData> rows = h.qsos();
  // The contact on air when the clock ran out may or may not have made it into the log.
  ASSERT_GE(rows.size(), contacts.size());
  ASSERT_LE(rows.size(), contacts.size() + 1);
  for (qsizetype i = 0; i < contacts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].callsign, contacts[i].call);
    EXPECT_EQ(rows[i].callsignCorrect, contacts[i].call);
    EXPECT_EQ(rows[i].exchangeCorrect, contacts[i].exchange);
    EXPECT_EQ(rows[i].stationCallsign, QStringLiteral("W1AW"));
  }
  const ScoreData raw = scoreOf(h)->rawScore();
  EXPECT_EQ(raw.qsos(), rows.size());
  EXPECT_EQ(shown(scoreOf(h)->verifiedScore()), shown(raw));

  ASSERT_EQ(h.reviews().size(), 1);
  const TrainingRunReview& review = h.reviews().first();
  EXPECT_EQ(review.endReason(), QStringLiteral("duration_elapsed"));
  EXPECT_EQ(review.qsoCount(), rows.size());
  EXPECT_EQ(review.correctCount(), review.qsoCount()) << "100 percent correct";
  EXPECT_EQ(review.duplicateCount(), 0);
  EXPECT_EQ(review.score(), raw.score());
  EXPECT_EQ(review.metadata().modeId(), QString::fromLatin1(GetParam().mode));

  // Every answer served went into the event log, in order: the stations worked, then the one
  // calling when the clock ran out (and in search and pounce perhaps the next one drawn).
  const QList<EventLogTableData> events = h.answerRows(h.runId());
  ASSERT_GE(events.size(), contacts.size() + 1);
  ASSERT_LE(events.size(), contacts.size() + 2);
  for (qsizetype i = 0; i < contacts.size(); ++i) {
    EXPECT_EQ(TrainingRunEvent::decode(events[i].payload).callsign(), contacts[i].call);
  }
  EXPECT_THAT(errorLines(h), IsEmpty());
  EXPECT_THAT(h.unhandledErrors(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndDifficulties, PerfectOperatorTest,
    ::testing::Values(SessionCase{"run", "beginner"}, SessionCase{"run", "standard"},
                      SessionCase{"run", "advanced"}, SessionCase{"search-and-pounce", "beginner"},
                      SessionCase{"search-and-pounce", "standard"},
                      SessionCase{"search-and-pounce", "advanced"}, SessionCase{"pileup", "beginner"},
                      SessionCase{"pileup", "standard"}, SessionCase{"pileup", "advanced"}),
    [](const auto& info) {
      QString name = QString::fromLatin1(info.param.mode) + QLatin1Char('_') +
                     QString::fromLatin1(info.param.difficulty);
      name.replace(QLatin1Char('-'), QLatin1Char('_'));
      return name.toStdString();
    });

// --- planted mistakes ---

// Five stations outside North America, each of its own WPX prefix: worked from W1AW every contact
// is worth 3 points and every new prefix is one multiplier.
const QStringList kFiveDxStations{QStringLiteral("DL1ABC"), QStringLiteral("G3XYZ"),
                                  QStringLiteral("JA1QRS"), QStringLiteral("F5KLM"),
                                  QStringLiteral("I2DEF")};

TEST(SessionEndToEnd, PlantedMistakesCostExactlyWhatTheRulesSay) {
  SessionHarness h({.durationMinutes = 30, .callsignPool = kFiveDxStations});
  ScriptedOperator op(h);
  h.start();
  const QList<ScriptedOperator::Contact> contacts =
      op.workUntilStopped({Mistake::None, Mistake::WrongExchange, Mistake::WrongCallCharacter,
                           Mistake::Duplicate, Mistake::BustedCallCorrected});
  h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 5'000);
  ASSERT_EQ(contacts.size(), 5);
  ASSERT_FALSE(h.isRunning()) << "five stations in the pool, five contacts";

  // What the log holds: the logged call and exchange beside what the station really sent.
  const QList<QsoTableData> rows = h.qsos();
  ASSERT_EQ(rows.size(), 5);
  const auto& c = contacts;
  const QString busted = ScriptedOperator::bust(c[2].call);
  const std::pair<QString, QString> logged[] = {
      {c[0].call, c[0].exchange}, {c[1].call, rows[1].exchange},
      {busted, c[2].exchange},    {c[0].call, c[3].exchange},
      {c[4].call, c[4].exchange},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].callsign, logged[i].first);
    EXPECT_EQ(rows[i].exchange, logged[i].second);
    EXPECT_EQ(rows[i].callsignCorrect, c[i].call);
    EXPECT_EQ(rows[i].exchangeCorrect, c[i].exchange);
  }
  EXPECT_NE(rows[1].exchange, rows[1].exchangeCorrect) << "the wrong exchange was logged";

  // Raw: four unique contacts (the fourth row repeats the first call), four prefixes, 3 points
  // each: 4 x 12 = 48. Verified: +3 for the first; nothing for the wrong exchange; the busted call
  // raised the raw score from 12 to 27 and costs those 15; the duplicate changes nothing; the
  // corrected call earns its 21 (48 - 27): 3 - 15 + 21 = 9 from two contacts and two prefixes.
  EXPECT_EQ(shown(scoreOf(h)->rawScore()), "4/4/48");
  EXPECT_EQ(shown(scoreOf(h)->verifiedScore()), "2/2/9");

  // The closing transmission repeats the call only where the operator corrected it.
  const QByteArray thanks = h.operatorClip({QStringLiteral("TU_QRZ.wav")});
  const QByteArray correctedToFirst = h.operatorClip({c[0].call, QStringLiteral("TU_QRZ.wav")});
  const QByteArray corrected = h.operatorClip({c[4].call, QStringLiteral("TU_QRZ.wav")});
  QList<QByteArray> closings;
  for (const HeardClip& clip : h.heard()) {
    if (clip.pcm == thanks || clip.pcm == correctedToFirst || clip.pcm == corrected) {
      closings.append(clip.pcm);
    }
  }
  EXPECT_EQ(closings, (QList<QByteArray>{thanks, thanks, thanks, correctedToFirst, corrected}));

  ASSERT_EQ(h.reviews().size(), 1);
  const TrainingRunReview& review = h.reviews().first();
  EXPECT_EQ(review.endReason(), QStringLiteral("callsign_pool_exhausted"));
  EXPECT_EQ(review.qsoCount(), 4);
  EXPECT_EQ(review.correctCount(), 2);
  EXPECT_EQ(review.callsignErrors(), 1);
  EXPECT_EQ(review.exchangeErrors(), 1);
  EXPECT_EQ(review.duplicateCount(), 1);
  EXPECT_EQ(review.score(), 48);
  EXPECT_THAT(errorLines(h), IsEmpty());
}

// --- edge cases at the keyboard ---

class SessionEdgeTest : public ::testing::Test {
 protected:
  // Starts a run session and waits until its first station has been heard.
  void startRun(SessionHarness::Options options = {}) {
    h_ = std::make_unique<SessionHarness>(std::move(options));
    op_ = std::make_unique<ScriptedOperator>(*h_);
    h_->start();
    ASSERT_TRUE(op_->awaitStation());
  }
  template <typename T>
  const T* currentAs() const {
    return stateAs<T>(h_->state().get());
  }
  // The operator's exchange text with `serial` in CQ WPX.
  QString ownExchange(int serial) {
    return createContestType(ContestRegistry::byId(u"CQ-WPX"), h_->data().dxccManager(),
                             QStringLiteral("W1AW"), StationExchangeConfig{})
        ->buildMyExchange(serial);
  }
  // Presses a key and lets its command be acted on, with any audio it loads.
  void press(int key) {
    h_->keys().tap(key);
    h_->advance(0);
  }

  std::unique_ptr<SessionHarness> h_;
  std::unique_ptr<ScriptedOperator> op_;
};

TEST_F(SessionEdgeTest, F5WithAnEmptyCallFieldPlaysAndSendsNothing) {
  startRun();
  const auto before = h_->state();
  const qsizetype heard = h_->heard().size();
  press(Qt::Key_F5);
  h_->advance(2'000);
  EXPECT_EQ(h_->state(), before);
  EXPECT_EQ(h_->heard().size(), heard);
}

TEST_F(SessionEdgeTest, AnUnansweredStationOrPileUpCallsAgainEveryTenSeconds) {
  for (const char* mode : {"run", "pileup"}) {
    SCOPED_TRACE(mode);
    startRun({.modeId = QString::fromLatin1(mode)});
    const auto first = stateAs<WaitingSubmitCall>(h_->state());
    ASSERT_NE(first, nullptr);
    const QStringList pileup = first->pileupCallsigns;
    EXPECT_EQ(pileup.size() >= 2, QString::fromLatin1(mode) == QStringLiteral("pileup"));
    const qsizetype heard = h_->heard().size();
    const qint64 firstCallAt = h_->heard().last().atMs;
    h_->advance(25'000);
    ASSERT_EQ(h_->heard().size(), heard + 2);
    EXPECT_EQ(h_->heard()[heard].atMs, firstCallAt + 10'000);
    EXPECT_EQ(h_->heard()[heard + 1].atMs, firstCallAt + 20'000);
    const auto now = stateAs<WaitingSubmitCall>(h_->state());
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, first) << "each retry is a new arrival";
    EXPECT_EQ(now->call, first->call);
    EXPECT_EQ(now->pileupCallsigns, pileup);
  }
}

TEST_F(SessionEdgeTest, TheVerdictComesHalfASecondAfterTheReportAndRstIsFilled) {
  startRun();
  const QString call = h_->answers().last().callsign();
  h_->retype(h_->callField(), call);
  const qsizetype heard = h_->heard().size();
  press(Qt::Key_Return);
  ASSERT_NE(currentAs<ReportMyExchange>(), nullptr);
  ASSERT_TRUE(h_->advanceUntil([&] { return h_->heard().size() > heard; }, 2'000));
  const HeardClip report = h_->heard()[heard];
  const qint64 reportEnds = report.atMs + report.pcm.size() / 48;  // 24 kHz, 2 bytes a sample
  ASSERT_TRUE(h_->advanceUntil([&] { return currentAs<WaitingSubmitMyExchange>() != nullptr; },
                               30'000, 10));
  const qint64 verdictAt = h_->scheduler().now();
  EXPECT_GE(verdictAt, reportEnds + 500);
  EXPECT_LE(verdictAt, reportEnds + 500 + 110) << "idle is looked for every 100 ms";
  // Enter with the call typed alone fills RST and moves the cursor to the Exchange field.
  EXPECT_TRUE(h_->input().isRstFilled());
  EXPECT_EQ(h_->rstField().text(), QStringLiteral("59"));
  EXPECT_TRUE(h_->exchangeField().hasFocus());
}

TEST_F(SessionEdgeTest, StoppingWhileTheVerdictIsPendingSendsNothingMore) {
  startRun();
  h_->retype(h_->callField(), h_->answers().last().callsign());
  const qsizetype heard = h_->heard().size();
  press(Qt::Key_Return);
  ASSERT_TRUE(h_->advanceUntil(
      [&] { return h_->heard().size() > heard && h_->player().isIdle(); }, 30'000, 10));
  const auto report = h_->state();
  ASSERT_NE(currentAs<ReportMyExchange>(), nullptr) << "the report has been heard, no verdict yet";
  h_->stop();
  h_->advance(5'000);
  EXPECT_EQ(h_->state(), report);
  EXPECT_EQ(h_->heard().size(), heard + 1) << "only the report";
}

TEST_F(SessionEdgeTest, TheReviewIsOnDiskBeforeItIsShown) {
  startRun();
  ASSERT_TRUE(op_->workContact().has_value());
  h_->stop();
  // No time passes: a kill now, right as the review appears, must not lose it.
  for (int turn = 0; turn < 1000 && h_->reviews().isEmpty(); ++turn) h_->settle();
  ASSERT_EQ(h_->reviews().size(), 1);
  QFile file(h_->settingsFilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains(h_->reviews().first().metadata().runId().toUtf8()));
}

TEST_F(SessionEdgeTest, EscapeCutsTheStationOffAtOnceAndChangesNothing) {
  startRun();
  const auto before = h_->state();
  press(Qt::Key_F1);  // the own CQ, and the station calls again behind it
  h_->advance(300);
  ASSERT_FALSE(h_->player().isIdle());
  press(Qt::Key_Escape);
  EXPECT_TRUE(h_->player().isIdle());
  const auto afterCq = h_->state();
  h_->advance(1'000);
  EXPECT_EQ(h_->state(), afterCq) << "Escape sends no event";
  EXPECT_NE(afterCq, before) << "F1 asked the station to call again";
}

TEST_F(SessionEdgeTest, TheSemicolonInEachState) {
  startRun();
  const QString call = h_->answers().last().callsign();
  // Waiting for the call: the call and the own exchange go out, but RST is not filled later.
  h_->retype(h_->callField(), call);
  qsizetype heard = h_->heard().size();
  press(Qt::Key_Semicolon);
  ASSERT_NE(currentAs<ReportMyExchange>(), nullptr);
  ASSERT_TRUE(h_->advanceUntil(
      [&] { return currentAs<WaitingSubmitMyExchange>() != nullptr && h_->player().isIdle(); },
      30'000));
  EXPECT_FALSE(h_->input().isRstFilled());
  EXPECT_EQ(h_->rstField().text(), QString());
  // The key's own transmission, cut off by the report of the state it leads to, then the
  // station's exchange.
  EXPECT_EQ(h_->heard().size(), heard + 3);

  // Waiting for the exchange: the station sends its exchange again.
  const auto waiting = h_->state();
  heard = h_->heard().size();
  press(Qt::Key_Semicolon);
  ASSERT_TRUE(h_->advanceUntil([&] { return h_->player().isIdle(); }, 30'000));
  EXPECT_NE(h_->state(), waiting);
  ASSERT_NE(currentAs<WaitingSubmitMyExchange>(), nullptr);
  EXPECT_EQ(h_->heard().size(), heard + 2) << "the key's transmission and the exchange again";
}

TEST_F(SessionEdgeTest, TheSemicolonWhileTheStationAsksForTheExchangeOnlyPlaysTheReport) {
  startRun();
  const QString call = h_->answers().last().callsign();
  h_->retype(h_->callField(), call);
  press(Qt::Key_F5);  // the call alone: the station asks for the exchange
  ASSERT_TRUE(h_->advanceUntil(
      [&] { return currentAs<HeAskForExchange>() != nullptr && h_->player().isIdle(); }, 30'000));
  const auto asking = h_->state();
  const qsizetype heard = h_->heard().size();
  press(Qt::Key_Semicolon);
  ASSERT_TRUE(h_->advanceUntil([&] { return h_->player().isIdle(); }, 30'000));
  EXPECT_EQ(h_->state(), asking);
  ASSERT_EQ(h_->heard().size(), heard + 1);
  EXPECT_EQ(h_->heard().last().pcm, h_->operatorClip({call, ownExchange(1)}))
      << "the call and the own exchange of the first contact";
}

TEST_F(SessionEdgeTest, TheOwnSerialNumberCountsDuplicates) {
  startRun({.durationMinutes = 30, .callsignPool = kFiveDxStations});
  for (Mistake m : {Mistake::None, Mistake::None, Mistake::Duplicate}) {
    ASSERT_TRUE(op_->workContact(m).has_value());
  }
  ASSERT_EQ(h_->qsos().size(), 3);
  const qsizetype heard = h_->heard().size();
  press(Qt::Key_F2);
  ASSERT_TRUE(h_->advanceUntil([&] { return h_->heard().size() > heard; }, 5'000));
  EXPECT_EQ(h_->heard().last().pcm, h_->operatorClip({ownExchange(4)}));
  EXPECT_NE(ownExchange(4), ownExchange(3));
}

// --- how a session ends, and what it leaves behind ---

TEST(SessionEndToEnd, StopKeepsTheRecordAndLeavesNothingRunning) {
  SessionHarness h;
  ScriptedOperator op(h);
  h.start();
  ASSERT_TRUE(op.awaitStation());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(op.workContact().has_value());
  const QString runId = h.runId();
  const QList<TrainingRunEvent> served = h.answers();
  h.stop();
  h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 5'000);
  ASSERT_EQ(h.reviews().size(), 1);
  EXPECT_EQ(h.reviews().first().endReason(), QStringLiteral("stopped"));
  EXPECT_EQ(h.reviews().first().qsoCount(), 3);
  ASSERT_FALSE(sessionHistory(h.settings()).isEmpty());
  EXPECT_EQ(sessionHistory(h.settings()).first(), h.reviews().first());

  const QList<EventLogTableData> events = h.answerRows(runId);
  ASSERT_EQ(events.size(), served.size());
  for (qsizetype i = 0; i < served.size(); ++i) {
    EXPECT_EQ(TrainingRunEvent::decode(events[i].payload).callsign(), served[i].callsign());
  }

  // Keys no longer reach the session, and nothing of it wakes up again.
  h.log().clear();
  const qsizetype heard = h.heard().size();
  h.retype(h.callField(), QStringLiteral("K1ABC"));
  for (int key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_Return, Qt::Key_Semicolon, Qt::Key_F2}) {
    h.keys().tap(key);
  }
  h.advance(60'000);
  EXPECT_EQ(h.heard().size(), heard);
  EXPECT_THAT(h.log().lines().filter(QStringLiteral("onTransition")), IsEmpty());
  EXPECT_EQ(h.scheduler().pendingTimers(), 0) << "no timer of the session is left";
}

TEST(SessionEndToEnd, AOneMinuteSessionEndsAtTheSixtiethTick) {
  SessionHarness h({.durationMinutes = 1});
  h.start();
  const qint64 startedAt = h.scheduler().now();
  h.advance(59'999);
  EXPECT_TRUE(h.isRunning());
  h.advance(1);
  EXPECT_FALSE(h.isRunning());
  EXPECT_EQ(h.scheduler().now() - startedAt, 60'000);
  h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 5'000);
  ASSERT_EQ(h.reviews().size(), 1);
  EXPECT_EQ(h.reviews().first().endReason(), QStringLiteral("duration_elapsed"));
}

// The stations of a session, as served: who, what exchange, which pile-up.
QStringList servedStations(const QList<TrainingRunEvent>& answers) {
  QStringList stations;
  for (const TrainingRunEvent& a : answers) {
    stations.append(a.callsign() + QLatin1Char(' ') + a.exchange() + QLatin1Char(' ') +
                    a.pileupCallsigns().join(QLatin1Char(',')));
  }
  return stations;
}

TEST(SessionEndToEnd, ARecordedReplayServesTheSameAnswersAndASeedReplayTheSameSequence) {
  SessionHarness h({.modeId = QStringLiteral("pileup"), .questionSeed = 4242});
  QStringList original;
  QString firstRun;
  {
    ScriptedOperator op(h);
    h.start();
    firstRun = h.runId();
    ASSERT_TRUE(op.awaitStation());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(op.workContact().has_value());
    original = servedStations(h.answers());
    h.stop();
    h.advanceUntil([&] { return h.reviews().size() == 1; }, 5'000);
  }
  ASSERT_EQ(h.answerRows(firstRun).size(), original.size());

  // Recorded replay: a different seed now, yet the recorded stations come back.
  h.settings().setLockQuestionSeed(false);
  h.settings().setQuestionSeed(1);
  h.settings().setPendingReplayRunId(firstRun);
  {
    ScriptedOperator op(h);
    h.start();
    EXPECT_EQ(h.manager().answerSourceLabel(), QStringLiteral("recorded-replay"));
    EXPECT_FALSE(h.settings().pendingReplayRunId().has_value());
    ASSERT_TRUE(op.awaitStation());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(op.workContact().has_value());
    EXPECT_EQ(servedStations(h.answers()), original);
    h.stop();
  }

  // Seed replay: a run without a recorded log, with the original seed pending.
  h.settings().setPendingReplayRunId(QStringLiteral("run-without-events"));
  h.settings().setPendingQuestionSeed(4242);
  {
    ScriptedOperator op(h);
    h.start();
    EXPECT_EQ(h.manager().answerSourceLabel(), QStringLiteral("seed-replay"));
    ASSERT_TRUE(op.awaitStation());
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(op.workContact().has_value());
    EXPECT_EQ(servedStations(h.answers()), original);
    h.stop();
  }
  EXPECT_THAT(errorLines(h), IsEmpty());
}

}  // namespace
}  // namespace voxpile
