/*
 * Tests a contest as a session uses it: a ContestType made from a registry definition, the prefix
 * table, the operator's callsign and the configured exchange values. Its exchange manager cleans
 * typed exchanges and draws those of callers, and its score calculator judges single contacts and
 * totals a log. Scoring tests write a log as a short list of Logged entries, which rows() expands
 * and score() passes to a newly created type. The expected ScoreData holds contacts, multipliers
 * and score in that order, the score being points times multipliers.
 */
#include "contest_type/contest_type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "contest_type/score_data_printer.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// The part of a contact that the scoring tables vary. A third value is needed only to put an entry
// in another run, as the duplicate check works within one run.
struct Logged {
  QString callsign;
  QString exchangeCorrect;
  QString runId = u"run-1"_s;
};

// Rows with ids 1, 2, ... in list order; the true callsign is the logged one.
QList<QsoTableData> rows(const QList<Logged>& logged) {
  QList<QsoTableData> result;
  qint64 id = 0;
  for (const Logged& l : logged) {
    QsoTableData qso;
    qso.id = ++id;
    qso.runId = l.runId;
    qso.callsign = l.callsign;
    qso.callsignCorrect = l.callsign;
    // Logged and true exchange are the same, as are the callsigns, so each row is an error-free
    // contact. A test that needs a mistake changes the row afterwards.
    qso.exchange = l.exchangeCorrect;
    qso.exchangeCorrect = l.exchangeCorrect;
    result.append(qso);
  }
  return result;
}

class ContestTypeTest : public BundledDxccTest {
 protected:
  // Without a config the type has no values set by the operator, and its own exchange can come
  // only from the serial number or from what the callsign implies.
  static std::shared_ptr<const ContestType> create(const QString& contestId,
                                                   const QString& stationCallsign,
                                                   const StationExchangeConfig& config = {}) {
    return createContestType(ContestRegistry::byId(contestId), dxcc(), stationCallsign, config);
  }

  // Makes a new type for each log, so no case can affect the next.
  static ScoreData score(const QString& contestId, const QString& stationCallsign,
                         const QList<Logged>& logged) {
    return create(contestId, stationCallsign)->scoreCalculator().calculateScore(rows(logged));
  }
};

// The serial number 12 reaches only CQ WPX, padded to 012. The other contests send their field:
// zone 14 follows from DL1ABC, zone 45 from JA1ABC, and a configured power of 0100 goes out as
// 100. For audio, digits are padded to the contest's width, so 7 becomes 007, 07 or stays 7, while
// text such as NY is left alone even where it is shorter than that width.
TEST_F(ContestTypeTest, EachContestRestrictsTheExchangeFieldAndBuildsTheOperatorsExchange) {
  const struct {
    QString contest, station;
    StationExchangeConfig config;
    QString regex, myExchange, audio7, audioNy;
  } cases[] = {
      {u"CQ-WPX"_s, u"DL1ABC"_s, {}, u"[0-9]"_s, u"012"_s, u"007"_s, u"NY"_s},
      {u"CQ-WW-SSB"_s, u"DL1ABC"_s, {}, u"[0-9]"_s, u"14"_s, u"07"_s, u"NY"_s},
      {u"ARRL-DX"_s, u"W2ABC"_s, StationExchangeConfig({{u"stateProvince"_s, u"NY"_s}}),
       u"[0-9A-Za-z]"_s, u"NY"_s, u"7"_s, u"NY"_s},
      {u"ARRL-DX"_s, u"DL1ABC"_s, StationExchangeConfig({{u"power"_s, u"0100"_s}}),
       u"[0-9A-Za-z]"_s, u"100"_s, u"7"_s, u"NY"_s},
      {u"IARU-HF"_s, u"JA1ABC"_s, {}, u"[0-9]"_s, u"45"_s, u"07"_s, u"NY"_s},
      {u"JIDX-SSB"_s, u"JA1ABC"_s, StationExchangeConfig({{u"prefecture"_s, u"10"_s}}), u"[0-9]"_s,
       u"10"_s, u"07"_s, u"NY"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contest.toStdString() + " " + c.station.toStdString());
    const auto type = create(c.contest, c.station, c.config);
    EXPECT_EQ(type->allowExchangeRegex(), c.regex);
    EXPECT_EQ(type->buildMyExchange(12), c.myExchange);
    EXPECT_EQ(type->formatExchangeForAudio(u"7"), c.audio7);
    EXPECT_EQ(type->formatExchangeForAudio(u"NY"), c.audioNy);
  }
}

// Zeros are dropped only while another character follows, so 000 keeps its last 0 and does not
// become empty. Case and trailing spaces stay as typed, which matters because correctness is later
// judged on the exact text.
TEST_F(ContestTypeTest, TypedExchangesLoseTheirLeadingZerosOnly) {
  const struct {
    QString typed, logged;
  } cases[] = {
      {u"007"_s, u"7"_s},   {u"000"_s, u"0"_s}, {u"0"_s, u"0"_s},   {u"05A"_s, u"5A"_s},
      {u"A05"_s, u"A05"_s}, {u""_s, u""_s},     {u"ny"_s, u"ny"_s}, {u"05 "_s, u"5 "_s},
  };
  // The rule does not depend on the contest, so the whole table is run against each one.
  for (const ContestDefinition* definition : ContestRegistry::all()) {
    const auto type = create(definition->id(), u"DL1ABC"_s);
    for (const auto& c : cases) {
      EXPECT_EQ(type->exchangeManager().processExchange(c.typed), c.logged)
          << definition->id().toStdString() << " \"" << c.typed.toStdString() << '"';
    }
  }
}

TEST_F(ContestTypeTest, CallersExchangesComeFromTheContestsGenerator) {
  for (const ContestDefinition* definition : ContestRegistry::all()) {
    SCOPED_TRACE(definition->id().toStdString());
    const auto type = create(definition->id(), u"DL1ABC"_s);
    SessionRandom random(5);
    // Starts from the same seed as `random`. The two give equal values only as long as the type
    // makes the same draws, in the same order, as the definition's generator called directly.
    SessionRandom shadow(5);
    for (const QString& caller : {u"W2ABC"_s, u"JA1ABC"_s, u"QQ1ABC"_s, u"VE1ABC"_s}) {
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(type->exchangeManager().generateExchange(random, caller),
                  definition->receivedExchange()(shadow, caller, dxcc()));
      }
    }
    // After 20 exchanges the streams themselves must still be equal; matching texts alone would
    // miss a surplus draw made after the last one.
    EXPECT_EQ(random.exchange(), shadow.exchange());
  }
  // CQ WPX: the serial number is one draw below 3000, plus one.
  const auto wpx = create(u"CQ-WPX"_s, u"DL1ABC"_s);
  SessionRandom random(77);
  SessionRandom shadow(77);
  // A draw of 0 gives serial number 1 and a draw of 2999 gives 3000, so 0 is never sent. The
  // number is not padded here; padding belongs to formatExchangeForAudio().
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(wpx->exchangeManager().generateExchange(random, u"W1AW"),
              QString::number(shadow.exchange().nextInt(3000) + 1));
  }
}

// Each distinct prefix is one multiplier. In the duplicates case "k1abc " matches K1ABC after
// trimming and ignoring case, which leaves two contacts of 3 points and the prefixes K1 and W1: 6
// times 2 is 12. The same call in a second run counts as a contact again, but its prefix does not:
// 6 points times 1.
TEST_F(ContestTypeTest, WpxPointsByContinentAndPrefixMultipliers) {
  const struct {
    const char* name;
    QString station;
    QList<Logged> logged;
    ScoreData expected;
  } cases[] = {
      {"empty log", u"DL1ABC"_s, {}, {0, 0, 0}},
      {"two European and one North American station: 1 + 1 + 3 points",
       u"DL1ABC"_s,
       {{u"DL2XYZ"_s, u"1"_s}, {u"F5ABC"_s, u"2"_s}, {u"W1AW"_s, u"3"_s}},
       {3, 3, 15}},
      {"same prefix, one multiplier",
       u"DL1ABC"_s,
       {{u"W1AW"_s, u"1"_s}, {u"W1XYZ"_s, u"2"_s}},
       {2, 1, 6}},
      {"different prefixes", u"DL1ABC"_s, {{u"W1AW"_s, u"1"_s}, {u"K1AW"_s, u"2"_s}}, {2, 2, 12}},
      {"unknown continent is worth 1", u"DL1ABC"_s, {{u"QQ1ABC"_s, u"1"_s}}, {1, 1, 1}},
      {"no prefix counts once as the empty prefix",
       u"DL1ABC"_s,
       {{u"ABC"_s, u"1"_s}, {u"XYZ"_s, u"2"_s}, {u"W1AW"_s, u"3"_s}},
       {3, 2, 10}},
      {"operator's continent unknown: every known continent differs",
       u""_s,
       {{u"DL2XYZ"_s, u"1"_s}, {u"QQ1ABC"_s, u"2"_s}},
       {2, 2, 8}},
      {"duplicates count once",
       u"DL1ABC"_s,
       {{u"K1ABC"_s, u"1"_s}, {u"k1abc "_s, u"2"_s}, {u"W1AW"_s, u"3"_s}},
       {2, 2, 12}},
      {"the same call in another run is no duplicate",
       u"DL1ABC"_s,
       {{u"K1ABC"_s, u"1"_s}, {u"K1ABC"_s, u"2"_s, u"run-2"_s}},
       {2, 1, 6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(score(u"CQ-WPX"_s, c.station, c.logged), c.expected) << c.name;
  }
}

// Distinct entities and distinct exchanges are counted apart and then added. In the CQ WW case the
// points are 0 + 1 + 3 = 4, and three entities plus the exchanges 14 and 25 make 5 multipliers, so
// the score is 20. A repeated contact brings nothing: the second W1AW would otherwise raise the
// multipliers from 4 to 5. QQ1ABC and QX1ABC share the one unknown entity.
TEST_F(ContestTypeTest, NumericMultipliersAreEntitiesPlusExchangesReceived) {
  const struct {
    const char* name;
    QString contest, station;
    QList<Logged> logged;
    ScoreData expected;
  } cases[] = {
      {"empty log", u"ARRL-DX"_s, u"DL1ABC"_s, {}, {0, 0, 0}},
      {"same entity, same exchange: one of each",
       u"ARRL-DX"_s,
       u"DL1ABC"_s,
       {{u"W1AW"_s, u"MA"_s}, {u"K1XYZ"_s, u"MA"_s}},
       {2, 2, 12}},
      {"a different exchange adds one",
       u"ARRL-DX"_s,
       u"DL1ABC"_s,
       {{u"W1AW"_s, u"MA"_s}, {u"K1XYZ"_s, u"MA"_s}, {u"W2ABC"_s, u"NY"_s}},
       {3, 3, 27}},
      {"entity 230 and exchange 230 are different multipliers",
       u"JIDX-SSB"_s,
       u"JA1ABC"_s,
       {{u"DL2XYZ"_s, u"230"_s}},
       {1, 2, 2}},
      {"unknown entity is a multiplier of its own",
       u"JIDX-SSB"_s,
       u"JA1ABC"_s,
       {{u"QQ1ABC"_s, u"14"_s}, {u"QX1ABC"_s, u"14"_s}, {u"DL2XYZ"_s, u"14"_s}},
       {3, 3, 9}},
      {"logging the same station twice counts once",
       u"CQ-WW-SSB"_s,
       u"DL1ABC"_s,
       {{u"W1AW"_s, u"5"_s}, {u"F5ABC"_s, u"14"_s}, {u"W1AW"_s, u"4"_s}},
       {2, 4, 16}},
      {"CQ WW: own entity 0, own continent 1, elsewhere 3",
       u"CQ-WW-SSB"_s,
       u"DL1ABC"_s,
       {{u"DL2XYZ"_s, u"14"_s}, {u"F5ABC"_s, u"14"_s}, {u"JA1ABC"_s, u"25"_s}},
       {3, 5, 20}},
      {"IARU: 1 within the continent, 3 outside",
       u"IARU-HF"_s,
       u"DL1ABC"_s,
       {{u"DL2XYZ"_s, u"28"_s}, {u"JA1ABC"_s, u"45"_s}},
       {2, 4, 16}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(score(c.contest, c.station, c.logged), c.expected) << c.name;
  }
}

TEST_F(ContestTypeTest, ScoringGoesByLoggedCallsignAndTrueExchange) {
  QList<QsoTableData> log = rows({{u"DL2XYZ"_s, u"14"_s}});
  log[0].callsignCorrect = u"W1AW"_s;  // true station elsewhere: would be 3 points, entity 291
  log[0].exchange = u"5"_s;            // the logged exchange plays no part in multipliers
  const auto cqww = create(u"CQ-WW-SSB"_s, u"DL1ABC"_s);
  // DL2XYZ is in the operator's own entity and earns 0 points, so one entity plus one exchange
  // still score 2 times 0. Going by W1AW would give 3 points and a score of 6.
  EXPECT_EQ(cqww->scoreCalculator().calculateScore(log), ScoreData(1, 2, 0));
  const auto wpx = create(u"CQ-WPX"_s, u"DL1ABC"_s);
  // The logged station is on the operator's continent: 1 point times 1 prefix.
  EXPECT_EQ(wpx->scoreCalculator().calculateScore(log), ScoreData(1, 1, 1));
}

// CQ WPX looks at the callsign first: a wrong one is a penalty whether or not the exchange is
// right, and a wrong exchange under the right callsign is merely incorrect. The numeric contests
// have no penalty, so a mismatch in either text is incorrect.
TEST_F(ContestTypeTest, CorrectnessOfBothFamilies) {
  const struct {
    QString callsign, callsignCorrect, exchange, exchangeCorrect;
    CorrectnessType wpx, numeric;
  } cases[] = {
      {u"W1AW"_s, u"W1AW"_s, u"5"_s, u"5"_s, CorrectnessType::Correct, CorrectnessType::Correct},
      {u"W1AW"_s, u"W1AW"_s, u"6"_s, u"5"_s, CorrectnessType::Incorrect,
       CorrectnessType::Incorrect},
      {u"W1AX"_s, u"W1AW"_s, u"5"_s, u"5"_s, CorrectnessType::Penalty, CorrectnessType::Incorrect},
      {u"W1AX"_s, u"W1AW"_s, u"6"_s, u"5"_s, CorrectnessType::Penalty, CorrectnessType::Incorrect},
      // Exact text: no case change, no trimming.
      {u"w1aw"_s, u"W1AW"_s, u"5"_s, u"5"_s, CorrectnessType::Penalty, CorrectnessType::Incorrect},
      {u"W1AW"_s, u"W1AW"_s, u"ny"_s, u"NY"_s, CorrectnessType::Incorrect,
       CorrectnessType::Incorrect},
      {u"W1AW"_s, u"W1AW"_s, u"5 "_s, u"5"_s, CorrectnessType::Incorrect,
       CorrectnessType::Incorrect},
  };
  for (const ContestDefinition* definition : ContestRegistry::all()) {
    const auto type = create(definition->id(), u"DL1ABC"_s);
    const bool isWpx = definition->id() == u"CQ-WPX"_s;
    for (const auto& c : cases) {
      // The id and run stay at their defaults, since a single contact is judged by these four
      // texts alone.
      QsoTableData qso;
      qso.callsign = c.callsign;
      qso.callsignCorrect = c.callsignCorrect;
      qso.exchange = c.exchange;
      qso.exchangeCorrect = c.exchangeCorrect;
      EXPECT_EQ(type->scoreCalculator().calculateCorrectness(qso), isWpx ? c.wpx : c.numeric)
          << definition->id().toStdString() << ' ' << c.callsign.toStdString() << ' '
          << c.exchange.toStdString();
    }
  }
}

TEST_F(ContestTypeTest, OperatorFactsAreFixedWhenTheTypeIsCreated) {
  // The continent and plan come from the callsign given at creation; a type for another station
  // scores the same log differently.
  const QList<QsoTableData> log = rows({{u"W1AW"_s, u"1"_s}});
  // From DL1ABC the contact crosses continents, 3 points times 1 prefix; from K1ABC it stays
  // within one, 1 point times 1 prefix.
  EXPECT_EQ(create(u"CQ-WPX"_s, u"DL1ABC"_s)->scoreCalculator().calculateScore(log).score(), 3);
  EXPECT_EQ(create(u"CQ-WPX"_s, u"K1ABC"_s)->scoreCalculator().calculateScore(log).score(), 1);
  // The plan for W1AW asks for stateProvince, so the configured power is never looked up.
  EXPECT_EQ(create(u"ARRL-DX"_s, u"W1AW"_s, StationExchangeConfig({{u"power"_s, u"100"_s}}))
                ->buildMyExchange(1),
            u""_s);  // a W station sends its state, which is not set
}

}  // namespace
}  // namespace voxpile
