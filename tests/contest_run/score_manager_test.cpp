#include "contest_run/score_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSet>
#include <memory>

#include "callsign/callsign_text.h"
#include "common/manual_scheduler.h"
#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "contest_type/score_data_printer.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Easy to follow by hand: one point per contact, one multiplier per WPX prefix, and the verdicts
// of CQ WPX (wrong callsign: penalty; wrong exchange: incorrect).
class SimpleCalculator : public ScoreCalculator {
 public:
  ScoreData calculateScore(const QList<QsoTableData>& qsos) const override {
    const QList<QsoTableData> unique = uniqueQsos(qsos);
    QSet<QString> prefixes;
    for (const QsoTableData& qso : unique) prefixes.insert(extractPrefix(qso.callsign));
    return ScoreData(unique.size(), prefixes.size(), unique.size() * prefixes.size());
  }
  CorrectnessType calculateCorrectness(const QsoTableData& qso) const override {
    if (qso.callsign != qso.callsignCorrect) return CorrectnessType::Penalty;
    if (qso.exchange != qso.exchangeCorrect) return CorrectnessType::Incorrect;
    return CorrectnessType::Correct;
  }
};

// Logs contacts one by one as the session does, recording what the two signals deliver.
class Session {
 public:
  explicit Session(const ScoreCalculator& calculator) : manager_(calculator) {
    QObject::connect(&manager_, &ScoreManager::rawScorePublished, [this](const ScoreData& s) {
      raw_.append(s);
      order_.append(u"raw"_s);
    });
    QObject::connect(&manager_, &ScoreManager::verifiedScorePublished, [this](const ScoreData& s) {
      verified_.append(s);
      order_.append(u"verified"_s);
    });
  }

  void log(const QString& logged, const QString& real, const QString& exchange = u"1"_s,
           const QString& runId = u"run-a"_s) {
    QsoTableData qso;
    qso.id = rows_.size() + 1;
    qso.runId = runId;
    qso.callsign = logged;
    qso.callsignCorrect = real;
    qso.exchange = exchange;
    qso.exchangeCorrect = u"1"_s;
    rows_.append(qso);
    manager_.addQso(rows_, qso);
  }

  ScoreManager manager_;
  QList<QsoTableData> rows_;
  QList<ScoreData> raw_, verified_;
  QStringList order_;
};

TEST(ScoreManagerTest, BuildsTheVerifiedScoreFromEachContactsVerdict) {
  SimpleCalculator calculator;
  Session session(calculator);
  EXPECT_EQ(session.manager_.rawScore(), ScoreData());
  EXPECT_EQ(session.manager_.verifiedScore(), ScoreData());

  const struct {
    const char* what;
    QString logged, real, exchange;
    ScoreData raw, verified;
    QString runId = u"run-a"_s;
  } steps[] = {
      {"first contact, correct", u"W1AW"_s, u"W1AW"_s, u"1"_s, {1, 1, 1}, {1, 1, 1}},
      {"wrong exchange earns nothing", u"K1ABC"_s, u"K1ABC"_s, u"2"_s, {2, 2, 4}, {1, 1, 1}},
      // d = 2, m = 0: only the score grows besides the count.
      {"correct, no new multiplier", u"W1XYZ"_s, u"W1XYZ"_s, u"1"_s, {3, 2, 6}, {2, 1, 3}},
      {"duplicate changes neither", u" w1aw "_s, u"W1AW"_s, u"1"_s, {3, 2, 6}, {2, 1, 3}},
      // d = 12 - 6 = 6, taken off the verified score; count and multipliers stay.
      {"wrong callsign is penalised", u"DL1AC"_s, u"DL1AB"_s, u"1"_s, {4, 3, 12}, {2, 1, -3}},
      // The same station of another session is no duplicate of this one's.
      {"another run", u"W1AW"_s, u"W1AW"_s, u"1"_s, {5, 3, 15}, {3, 1, 0}, u"run-b"_s},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    session.log(step.logged, step.real, step.exchange, step.runId);
    EXPECT_EQ(session.manager_.rawScore(), step.raw);
    EXPECT_EQ(session.manager_.verifiedScore(), step.verified);
  }
}

TEST(ScoreManagerTest, PublishesBothScoresOnALaterTurnInOrderAlsoForDuplicates) {
  SimpleCalculator calculator;
  Session session(calculator);
  // A listener on a queued connection gets the scores too (the type crosses the queue).
  QList<ScoreData> queued;
  QObject::connect(
      &session.manager_, &ScoreManager::verifiedScorePublished, &session.manager_,
      [&](const ScoreData& s) { queued.append(s); }, Qt::QueuedConnection);
  session.log(u"W1AW"_s, u"W1AW"_s);
  session.log(u"W1AW"_s, u"W1AW"_s);       // duplicate
  EXPECT_THAT(session.order_, IsEmpty());  // nothing is delivered inside addQso

  ManualScheduler::drainEvents();
  EXPECT_THAT(session.order_, ElementsAre(u"raw"_s, u"verified"_s, u"raw"_s, u"verified"_s));
  EXPECT_THAT(queued, ElementsAre(ScoreData(1, 1, 1), ScoreData(1, 1, 1)));
  EXPECT_THAT(session.raw_, ElementsAre(ScoreData(1, 1, 1), ScoreData(1, 1, 1)));
  EXPECT_THAT(session.verified_, ElementsAre(ScoreData(1, 1, 1), ScoreData(1, 1, 1)));
}

TEST(ScoreManagerTest, EachPublicationCarriesTheScoresOfItsOwnContact) {
  SimpleCalculator calculator;
  Session session(calculator);
  session.log(u"W1AW"_s, u"W1AW"_s);
  session.log(u"K1AW"_s, u"K1AW"_s);
  ManualScheduler::drainEvents();
  EXPECT_THAT(session.raw_, ElementsAre(ScoreData(1, 1, 1), ScoreData(2, 2, 4)));
  EXPECT_THAT(session.verified_, ElementsAre(ScoreData(1, 1, 1), ScoreData(2, 2, 4)));
}

TEST(ScoreManagerTest, PublicationsStillQueuedWhenTheManagerGoesAreDropped) {
  SimpleCalculator calculator;
  int delivered = 0;
  {
    ScoreManager manager(calculator);
    QObject::connect(&manager, &ScoreManager::rawScorePublished, [&] { ++delivered; });
    QsoTableData qso;
    qso.id = 1;
    qso.callsign = qso.callsignCorrect = u"W1AW"_s;
    manager.addQso({qso}, qso);
  }
  ManualScheduler::drainEvents();
  EXPECT_EQ(delivered, 0);
}

class ScoreManagerWpxTest : public BundledDxccTest {};

// With the real CQ WPX rules, operator in Europe: a North American contact is worth 3 points.
TEST_F(ScoreManagerWpxTest, AWrongCallsignLowersTheVerifiedScoreByWhatItAdded) {
  const auto type = createContestType(ContestRegistry::byId(u"CQ-WPX"_s), dxcc(), u"DL1ABC"_s, {});
  Session session(type->scoreCalculator());
  session.log(u"W1AW"_s, u"W1AW"_s);
  EXPECT_EQ(session.manager_.rawScore(), ScoreData(1, 1, 3));
  EXPECT_EQ(session.manager_.verifiedScore(), ScoreData(1, 1, 3));
  session.log(u"K2XX"_s, u"K2XX"_s, u"7"_s);  // Incorrect: 2 QSOs, 6 points, 2 prefixes
  EXPECT_EQ(session.manager_.rawScore(), ScoreData(2, 2, 12));
  EXPECT_EQ(session.manager_.verifiedScore(), ScoreData(1, 1, 3));
  session.log(u"N3XY"_s, u"N3XX"_s);  // Penalty: 9 points x 3 prefixes = 27, d = 15
  EXPECT_EQ(session.manager_.rawScore(), ScoreData(3, 3, 27));
  EXPECT_EQ(session.manager_.verifiedScore(), ScoreData(1, 1, -12));
}

}  // namespace
}  // namespace voxpile
