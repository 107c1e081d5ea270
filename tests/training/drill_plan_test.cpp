/*
 * Follows a drill from past mistakes to its result. Confusion counts and error rates go into
 * planDrill, which picks characters, accents and a difficulty; the plan is then stored and read
 * back, used to choose callers, and finally compared with the contacts logged during the drill.
 * The planning and review tests work on small histories made by hand, so their percentages can be
 * checked on paper. The drawing tests need the bundled DXCC table to tell which accent a callsign
 * has, and fixed seeds keep them repeatable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSet>

#include "callsign/callsign_loader.h"
#include "common/session_random.h"
#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "dxcc/dxcc_accent.h"
#include "support/answer_draws.h"
#include "training/drill_answer_generator.h"
#include "training/drill_plan.h"
#include "training/record_decode_error.h"
#include "training/replay_answer_source.h"
#include "training/training_run_event.h"

namespace voxpile {

// Prints a drilled confusion as, for example, M->N 4/10. A null typed character means that the
// sent one was dropped, and it is spelled out because it would not show in the output.
inline void PrintTo(const DrilledConfusion& d, std::ostream* os) {
  *os << QString(d.confusion.sent).toStdString() << "->"
      << (d.confusion.typed.isNull() ? std::string("(dropped)")
                                     : QString(d.confusion.typed).toStdString())
      << " " << d.count << "/" << d.sentCount;
}

namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;

// Equal sent and typed text adds right copies. These raise the number of times a character was
// sent and so lower its confusion rate.
void copy(ConfusionCounts& counts, const QString& sent, const QString& typed, int times) {
  for (int i = 0; i < times; ++i) counts.add(sent, typed);
}

// An operator who copies M as N 4 times in 10, drops 5 four times in 20, copies B as D half the
// time, S as F once in 10 and the one H heard as K, and keeps adding a W.
DrillHistory fixedHistory() {
  DrillHistory history;
  ConfusionCounts& calls = history.callsigns;
  copy(calls, u"M"_s, u"N"_s, 4);
  copy(calls, u"M"_s, u"M"_s, 6);
  copy(calls, u"5"_s, u""_s, 4);
  copy(calls, u"5"_s, u"5"_s, 16);
  copy(calls, u"B"_s, u"D"_s, 2);
  copy(calls, u"B"_s, u"B"_s, 2);
  copy(calls, u"S"_s, u"F"_s, 1);
  copy(calls, u"S"_s, u"S"_s, 9);
  copy(calls, u"H"_s, u"K"_s, 1);
  // The extra W has no sent character behind it. At six times it outnumbers each of the other
  // mistakes, which shows that the plan passes it over despite its count.
  copy(calls, u"K"_s, u"KW"_s, 6);
  // Each pair holds contacts and wrong contacts: JP fails 60 %, RU 50 %, US 20 % and UK none.
  history.errorsByAccent = {{u"JP"_s, {10, 6}},
                            {u"RU"_s, {4, 2}},
                            {u"US"_s, {100, 20}},
                            {u"UK"_s, {5, 0}},
                            // Contacts whose accent is not known never make a drilled accent.
                            {u""_s, {3, 3}}};
  // The error rates are 10 % for beginner, 40 % for standard and 60 % for advanced.
  history.errorsByDifficulty = {{u"beginner"_s, {50, 5}},
                                {u"standard"_s, {40, 16}},
                                {u"advanced"_s, {20, 12}}};
  return history;
}

Confusion replaced(char16_t sent, char16_t typed) { return {QChar(sent), QChar(typed)}; }
// The null typed character is what marks a drop, as it does in the confusion counts.
Confusion dropped(char16_t sent) { return {QChar(sent), QChar()}; }

TEST(DrillPlan, DrillsTheMostConfusedCharactersTheWorstAccentsAndTheHardestDifficultyBelowHalf) {
  // The second argument is the session's own difficulty. It is Beginner here, so a plan at
  // Standard must have got that from the history.
  const DrillPlan plan = planDrill(fixedHistory(), TrainingDifficulty::Beginner);
  ASSERT_FALSE(plan.isFallback());
  // By count; of equal counts the likelier first (M as N 40 % before 5 dropped 20 %, the lone H
  // as K 100 % before S as F 10 %). The added W, the most frequent of all, leaves nothing to drill.
  EXPECT_THAT(plan.confusions(), ElementsAre(DrilledConfusion{replaced('M', 'N'), 4, 10},
                                             DrilledConfusion{dropped('5'), 4, 20},
                                             DrilledConfusion{replaced('B', 'D'), 2, 4},
                                             DrilledConfusion{replaced('H', 'K'), 1, 1}));
  // Accents are ranked by rate and not by number: US has 20 wrong contacts, more than JP and RU
  // together, but they are only a fifth of its total.
  EXPECT_EQ(plan.accents(), (QStringList{u"JP"_s, u"RU"_s}));
  EXPECT_EQ(plan.difficulty(), TrainingDifficulty::Standard);  // 40 %; advanced fails 60 %
  const QHash<QChar, int> weights = plan.characterWeights();
  // A character weighs as much as its confusion count. S is missing because S as F, the fifth in
  // the ranking, did not make it into the plan.
  EXPECT_EQ(weights, (QHash<QChar, int>{{u'M', 4}, {u'5', 4}, {u'B', 2}, {u'H', 1}}));
  EXPECT_EQ(drillStartNotice(plan),
            u"Drilling M as N, 5 dropped, B as D and H as K, with Japanese and Russian callers, "
            u"at Standard."_s);
}

TEST(DrillPlan, ChoosesTheDifficultyWithTheHighestErrorRateBelowHalf) {
  struct Case {
    const char* what;
    QHash<QString, ContactErrors> byDifficulty;
    TrainingDifficulty expected;
  };
  // Exactly half does not count as below half: 5 wrong of 10 rules Beginner out in the first case,
  // and 2 of 4 rules Advanced out in the last. The tie is between 2 of 10 and 1 of 5, both 20 %.
  const Case cases[] = {
      {"every difficulty fails half the contacts or more",
       {{u"beginner"_s, {10, 5}}, {u"standard"_s, {10, 9}}},
       TrainingDifficulty::Beginner},
      {"no contact has a difficulty", {}, TrainingDifficulty::Beginner},
      {"equal rates: the harder", {{u"standard"_s, {10, 2}}, {u"advanced"_s, {5, 1}}},
       TrainingDifficulty::Advanced},
      {"only advanced was trained, and copied well", {{u"advanced"_s, {20, 3}}},
       TrainingDifficulty::Advanced},
      {"beginner is the only one below half", {{u"beginner"_s, {10, 4}}, {u"advanced"_s, {4, 2}}},
       TrainingDifficulty::Beginner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrillHistory history = fixedHistory();
    history.errorsByDifficulty = c.byDifficulty;
    // None of the cases expects Standard, so a plan that merely returned the session's difficulty
    // would fail them all.
    EXPECT_EQ(planDrill(history, TrainingDifficulty::Standard).difficulty(), c.expected);
  }
}

TEST(DrillPlan, WithoutAConfusionToDrillTheSessionRunsAsANormalRunAtItsOwnDifficulty) {
  DrillHistory allRight;
  copy(allRight.callsigns, u"JA1ABC"_s, u"JA1ABC"_s, 20);
  allRight.errorsByDifficulty = {{u"standard"_s, {20, 0}}};
  allRight.errorsByAccent = {{u"JP"_s, {20, 0}}};
  // There are mistakes here, but an added character was never sent, so no caller could be chosen
  // to practise it.
  DrillHistory onlyAdded;
  copy(onlyAdded.callsigns, u"K1AB"_s, u"K1ABW"_s, 3);
  for (const DrillHistory& history : {allRight, onlyAdded, DrillHistory()}) {
    const DrillPlan plan = planDrill(history, TrainingDifficulty::Advanced);
    EXPECT_TRUE(plan.isFallback());
    EXPECT_TRUE(plan.accents().isEmpty());
    // The difficulty passed in is kept, even for the first history, whose only trained difficulty
    // is Standard.
    EXPECT_EQ(plan.difficulty(), TrainingDifficulty::Advanced);
    EXPECT_EQ(drillStartNotice(plan),
              u"No mistakes to drill yet: this session runs as a normal run."_s);
  }
}

TEST(DrillPlan, StoredPlanReadsBackTheSameAndMalformedOnesFail) {
  const DrillPlan plan = planDrill(fixedHistory(), TrainingDifficulty::Beginner);
  // Equality after the round trip covers a plan with confusions; the fallback below covers one
  // without.
  EXPECT_EQ(DrillPlan::decode(plan.encode()), plan);
  const DrillPlan fallback = planDrill({}, TrainingDifficulty::Advanced);
  EXPECT_EQ(DrillPlan::decode(fallback.encode()), fallback);
  // A reader of the event log that takes every payload for a training event serves no answer
  // from the plan.
  const TrainingRunEvent asEvent = TrainingRunEvent::decode(plan.encode());
  EXPECT_EQ(asEvent.type(), u"drill-plan"_s);
  EXPECT_TRUE(ReplayAnswerSource::fromEvents({asEvent}).isEmpty());
  // Apart from the first two, which hold no plan at all, each text has one thing wrong: type, a
  // two-letter sent character, a missing sentCount, more mistakes than times sent, a sentCount of
  // 2 to the power 32 that a 32-bit integer would turn into 0, a character confused with itself,
  // an unknown difficulty, or missing accents.
  for (const QString& text :
       {u"[]"_s, u"{}"_s,
        uR"({"type":"answer","confusions":[],"accents":[],"difficultyId":"standard"})"_s,
        uR"({"confusions":[],"accents":[],"difficultyId":"standard"})"_s,
        uR"({"type":"drill-plan","confusions":[{"sent":"MN","typed":"N","count":1,"sentCount":2}],"accents":[],"difficultyId":"standard"})"_s,
        uR"({"type":"drill-plan","confusions":[{"sent":"M","typed":"N","count":1}],"accents":[],"difficultyId":"standard"})"_s,
        uR"({"type":"drill-plan","confusions":[{"sent":"M","typed":"N","count":3,"sentCount":2}],"accents":[],"difficultyId":"standard"})"_s,
        uR"({"type":"drill-plan","confusions":[{"sent":"M","typed":"N","count":1,"sentCount":4294967296}],"accents":[],"difficultyId":"standard"})"_s,
        uR"({"type":"drill-plan","confusions":[{"sent":"M","typed":"M","count":1,"sentCount":2}],"accents":[],"difficultyId":"standard"})"_s,
        uR"({"type":"drill-plan","confusions":[],"accents":[],"difficultyId":"expert"})"_s,
        uR"({"type":"drill-plan","confusions":[],"difficultyId":"standard"})"_s}) {
    EXPECT_THROW(DrillPlan::decode(text), RecordDecodeError) << text.toStdString();
  }
}

// Takes the logged callsign first and the sent one second, the reverse of copy() above. Swapping
// them would turn drops into additions.
QsoTableData contact(const QString& logged, const QString& sent) {
  QsoTableData row;
  row.callsign = logged;
  row.callsignCorrect = sent;
  return row;
}

TEST(DrillReview, ComparesEachDrilledConfusionWithItsRateBeforeTheDrill) {
  // The two numbers are mistakes and times sent before the drill, which gives 12 %, 10 %, 25 % and
  // 30 %.
  const DrillPlan plan({{replaced('M', 'N'), 12, 100}, {dropped('5'), 1, 10},
                        {replaced('B', 'D'), 1, 4}, {replaced('Q', 'K'), 3, 10}},
                       {u"JP"_s}, TrainingDifficulty::Standard);
  // M sent 25 times, once as N; 5 sent 4 times, dropped twice; B sent 4 times, once as D; no Q.
  QList<QsoTableData> rows;
  // One M copied as N, followed by 24 right copies, makes 1 of 25, or 4 %.
  rows.append(contact(u"JN1AC"_s, u"JM1AC"_s));
  for (int i = 0; i < 24; ++i) rows.append(contact(u"JM2XX"_s, u"JM2XX"_s));
  // Two of the four 5s are lost, so this confusion rises from 10 % to 50 %.
  rows.append(contact(u"JA"_s, u"JA5"_s));
  rows.append(contact(u"JA"_s, u"JA5"_s));
  rows.append(contact(u"JA5"_s, u"JA5"_s));
  rows.append(contact(u"JA5"_s, u"JA5"_s));
  rows.append(contact(u"JD1"_s, u"JB1"_s));
  for (int i = 0; i < 3; ++i) rows.append(contact(u"JB1"_s, u"JB1"_s));
  QStringList words;
  for (const DrillOutcome& outcome : drillOutcomes(plan, rows)) {
    words.append(drillOutcomeInWords(outcome));
  }
  // The outcomes come in the order of the plan. Q was never sent, so its line gives no rate for
  // the drill instead of claiming 0 %.
  EXPECT_EQ(words, (QStringList{u"M as N: 12 % before, 4 % in this drill (rarer)"_s,
                                u"5 dropped: 10 % before, 50 % in this drill (more often)"_s,
                                u"B as D: 25 % before, 25 % in this drill (as often)"_s,
                                u"Q as K: 30 % before, not sent in this drill"_s}));
}

class DrillDrawTest : public BundledDxccTest {
 protected:
  static std::shared_ptr<const ContestType> contest() {
    return createContestType(ContestRegistry::byId(u"CQ-WPX"_s), dxcc(), u"DL1ABC"_s,
                             StationExchangeConfig({{u"power"_s, u"100"_s}}));
  }
  // Static, so that its address can be passed to the generator as a plain function. The tests use
  // the same lookup to check the callers' accents.
  static QString accentOf(const QString& callsign) {
    return obtainAccentByDxccId(dxcc().findCallsignDxccId(callsign));
  }
  static QList<ContestAnswer> draw(const QStringList& pool, const DrillPlan& plan, qint64 seed,
                                   int limit) {
    CallsignLoader loader;
    loader.callsigns() = pool;
    // Every call starts a fresh stream from the seed, so repeating a call must repeat its answers.
    SessionRandom random(seed);
    DrillAnswerGenerator generator(loader, contest(), plan, &DrillDrawTest::accentOf, random);
    return answersUntilExhausted(generator, limit);
  }
};

// From the real pool: every caller holds a drilled character and speaks a drilled accent, none
// calls twice, and the same seed gives the same callers and exchanges.
TEST_F(DrillDrawTest, CallersHoldTheDrilledCharactersInTheDrilledAccentsReproducibly) {
  const QStringList pool = committedCallsignPool();
  ASSERT_GT(pool.size(), 1000);
  // Two characters and two accents, so the checks below can see whether either choice is ignored.
  const DrillPlan plan({{replaced('Q', 'K'), 6, 20}, {dropped('7'), 2, 30}},
                       {u"JP"_s, u"RU"_s}, TrainingDifficulty::Standard);
  const QList<ContestAnswer> answers = draw(pool, plan, 20240607, 60);
  ASSERT_EQ(answers.size(), 60);
  QSet<QString> calls;
  QSet<QString> accents;
  for (const ContestAnswer& answer : answers) {
    SCOPED_TRACE(answer.call().toStdString());
    EXPECT_TRUE(answer.call().contains(u'Q') || answer.call().contains(u'7'));
    accents.insert(accentOf(answer.call()));
    // A drill has one caller at a time, so the pileup holds just the target.
    EXPECT_EQ(answer.pileupCallsigns(), QStringList{answer.call()});
    EXPECT_EQ(answer.mode(), TrainingMode::Drill);
    EXPECT_FALSE(answer.exchange().isEmpty());
    calls.insert(answer.call());
  }
  EXPECT_EQ(calls.size(), answers.size());
  // Requires both accents to turn up and no other; a generator that stayed with one of them would
  // fail.
  EXPECT_EQ(accents, (QSet<QString>{u"JP"_s, u"RU"_s}));
  EXPECT_EQ(draw(pool, plan, 20240607, 60), answers);
  EXPECT_NE(draw(pool, plan, 7, 60), answers);
}

// Callers come up by the weight of their drilled characters: a character confused nine times as
// often as another is in about nine of ten first callers.
TEST_F(DrillDrawTest, TheMoreConfusedCharacterCallsMoreOften) {
  QStringList pool;
  // Both halves of the pool have 20 callsigns and the same accent, which leaves the weights of 9
  // and 1 as the reason for M to come up more often.
  for (int i = 0; i < 20; ++i) pool.append(u"K%1M"_s.arg(i));  // US, with M
  for (int i = 0; i < 20; ++i) pool.append(u"K%1Q"_s.arg(i));  // US, with Q
  const DrillPlan plan({{replaced('M', 'N'), 9, 30}, {replaced('Q', 'K'), 1, 30}}, {u"US"_s},
                       TrainingDifficulty::Standard);
  int withM = 0;
  for (qint64 seed = 1; seed <= 100; ++seed) {
    // Looks at the first caller only, because later draws come from a pool that has already lost
    // callsigns.
    const QList<ContestAnswer> first = draw(pool, plan, seed, 1);
    ASSERT_EQ(first.size(), 1);
    if (first[0].call().contains(u'M')) ++withM;
  }
  // About 90 of the 100 are expected. The lower limit rules out an even choice, which would give
  // about 50, and the upper one a generator that hardly ever picks Q. The seeds are fixed, so the
  // count does not vary between runs.
  EXPECT_GE(withM, 80);
  EXPECT_LE(withM, 97);
}

TEST_F(DrillDrawTest, ThePoolDecidesWhenTheDrilledAccentOrCharactersRunShort) {
  QStringList pool{u"JA1MM"_s, u"JA2M"_s, u"JA3AB"_s};
  for (int i = 0; i < 10; ++i) pool.append(u"W%1M"_s.arg(i));
  for (int i = 0; i < 10; ++i) pool.append(u"W%1AA"_s.arg(i));
  const DrillPlan drillM({{replaced('M', 'N'), 3, 10}}, {u"JP"_s}, TrainingDifficulty::Standard);
  // Two Japanese callers with M are too few for a drill: every caller with an M calls, and then
  // the pool is used up.
  const QList<ContestAnswer> withM = draw(pool, drillM, 11, 100);
  // The twelve are JA1MM, JA2M and the ten callsigns from W0M to W9M. The limit of 100 is larger
  // than the pool, so the draw ends because the matching callers run out.
  EXPECT_EQ(withM.size(), 12);
  for (const ContestAnswer& answer : withM) EXPECT_TRUE(answer.call().contains(u'M'));
  // No callsign holds a Z: everyone may call.
  const DrillPlan drillZ({{replaced('Z', 'C'), 3, 10}}, {u"JP"_s}, TrainingDifficulty::Standard);
  // All 23 callsigns are served, so a character that the pool lacks does not leave the session
  // without callers.
  EXPECT_EQ(draw(pool, drillZ, 11, 100).size(), pool.size());
}

}  // namespace
}  // namespace voxpile
