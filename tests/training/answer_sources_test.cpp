/*
 * Checks the sources that supply a session with answers: one draws them from a callsign pool, one
 * replays recorded events, and one wraps another source and reports what it serves. They share one
 * contract, which is to return answers until none are left and then throw AnswerSourceExhausted
 * with a reason. The pool tests run a generator from a fixed seed and compare its output with a
 * second, plainly written drawing routine that uses the same seed. The recording tests feed a
 * scripted source through the wrapper, then replay the captured events through the same wrapper to
 * show that nothing changes on the way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSet>
#include <memory>
#include <utility>

#include "callsign/callsign_loader.h"
#include "contest_type/bundled_dxcc.h"
#include "support/answer_draws.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "training/contest_answer_generator.h"
#include "training/recording_answer_source.h"
#include "training/replay_answer_source.h"
#include "common/session_random.h"

namespace voxpile {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in voxpile itself. Inside
// the unnamed namespace that lookup would miss it, and failed comparisons would no longer print
// readable answers.
inline void PrintTo(const ContestAnswer& a, std::ostream* os) {
  *os << a.call().toStdString() << " " << a.exchange().toStdString() << " ["
      << a.pileupCallsigns().join(u',').toStdString() << "] " << a.mode().id().toStdString();
}

namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// Asks the source for one more answer and returns the reason it gives for refusing. Call it only
// when the source should be used up, because an answer that does come back is consumed and
// reported as a failure.
QString exhaustionReason(AnswerSource& source) {
  try {
    source.generateAnswer();
  } catch (const AnswerSourceExhausted& e) {
    // The message has to be the exception's name, a colon and the reason, so text built from
    // what() and code that reads reason() agree.
    EXPECT_EQ(QString::fromStdString(e.what()), u"AnswerSourceExhausted: "_s + e.reason());
    return e.reason();
  }
  // FAIL() would not compile here, since it returns void from a function that yields a QString.
  // ADD_FAILURE() records the failure and lets the function go on to its return.
  ADD_FAILURE() << "the source served another answer";
  return {};
}

class AnswerGeneratorTest : public BundledDxccTest {
 protected:
  // The contest is seen from a German station, DL1ABC, running 100 watts. The reference draws need
  // a contest built in the same way, or their exchanges could differ from the generator's.
  static std::shared_ptr<const ContestType> contest(const QString& id) {
    return createContestType(ContestRegistry::byId(id), dxcc(), u"DL1ABC"_s,
                             StationExchangeConfig({{u"power"_s, u"100"_s}}));
  }

  // The stations of `pool` as a session would serve them, until the pool is used up.
  static QList<ContestAnswer> serveAll(const QStringList& pool, const QString& contestId,
                                       TrainingMode mode, TrainingDifficulty difficulty,
                                       qint64 seed, int limit = 1 << 30) {
    CallsignLoader loader;
    loader.callsigns() = pool;
    // A new random stream per call means that two calls with equal arguments start from the same
    // state, which the reproducibility tests rely on.
    SessionRandom random(seed);
    ContestAnswerGenerator generator(loader, contest(contestId), mode, difficulty, random);
    return answersUntilExhausted(generator, limit);
  }
};

// The draws written out plainly: the target leaves the list by a swap with the last entry, and
// the other callers are a partial Fisher-Yates shuffle of a copy of what remains.
QList<ContestAnswer> referenceDraws(QStringList remaining, const ContestType& type,
                                    TrainingMode mode, int callersWanted, qint64 seed) {
  // Generator and reference have to consume the random stream in the same order: target, exchange,
  // then the other callers. An extra or missing draw shifts the ones that follow, and the lists
  // stop matching.
  SessionRandom random(seed);
  QList<ContestAnswer> answers;
  while (!remaining.isEmpty()) {
    const int n = static_cast<int>(remaining.size());
    const int i = random.nextCallsignIndex(n);
    const QString target = remaining[i];
    // Filling the gap with the last entry changes the order of the list, and later indices depend
    // on that order. From A, B, C with i = 0 the list becomes C, B, whereas an ordinary removal
    // would leave B, C.
    remaining[i] = remaining.last();
    remaining.removeLast();
    const QString exchange = type.exchangeManager().generateExchange(random, target);
    QStringList pileup{target};
    // The other callers are drawn from a copy, so they stay in the remaining list and can still
    // become targets later.
    QStringList deck = remaining;
    int bound = static_cast<int>(deck.size());
    // n was taken before the target left the list, so it counts the target just as the pileup
    // does. With three callers wanted and two callsigns left, the pileup stops at two.
    while (pileup.size() < std::min(callersWanted, n)) {
      const int r = random.nextCallsignIndex(bound);
      pileup.append(deck[r]);
      // Moves the drawn caller out of the range still open to draws, so it cannot come up twice.
      // With A, B, C, D, bound 4 and r = 1, B joins the pileup, the deck becomes A, D, C, B and
      // the bound drops to 3.
      deck.swapItemsAt(r, bound - 1);
      --bound;
    }
    answers.append(ContestAnswer(target, exchange, pileup, mode));
  }
  return answers;
}

TEST_F(AnswerGeneratorTest, ServesEachNormalisedCallsignOnceAsTargetThenRunsOut) {
  // Six entries come down to two callsigns once they are trimmed, put in upper case and stripped
  // of blanks and repeats.
  const QStringList pool = {u"  k1abc "_s, u"K1ABC"_s, u""_s, u"   "_s, u"w1aw"_s, u"W1AW"_s};
  const QList<ContestAnswer> answers =
      serveAll(pool, u"CQ-WPX"_s, TrainingMode::Run, TrainingDifficulty::Advanced, 5);
  ASSERT_EQ(answers.size(), 2);
  QStringList targets;
  for (const ContestAnswer& a : answers) {
    targets.append(a.call());
    EXPECT_THAT(a.pileupCallsigns(), ElementsAre(a.call()));
    EXPECT_EQ(a.mode(), TrainingMode::Run);
    // toInt() gives 0 for text that is not a number, so the lower limit of 1 rejects such an
    // exchange too.
    const int serial = a.exchange().toInt();
    EXPECT_TRUE(serial >= 1 && serial <= 3000) << a.exchange().toStdString();
  }
  // The order of the targets depends on the seed, so only the set of them is checked.
  EXPECT_THAT(targets, UnorderedElementsAreArray({u"K1ABC"_s, u"W1AW"_s}));

  // A pool of one: that callsign alone, then the reason.
  CallsignLoader loader;
  loader.callsigns() = {u"9a1a"_s};
  SessionRandom random(1);
  ContestAnswerGenerator generator(loader, contest(u"CQ-WPX"_s), TrainingMode::Run,
                                   TrainingDifficulty::Standard, random);
  const ContestAnswer only = generator.generateAnswer();
  EXPECT_EQ(only.call(), u"9A1A"_s);
  EXPECT_THAT(only.pileupCallsigns(), ElementsAre(u"9A1A"_s));
  EXPECT_EQ(exhaustionReason(generator), u"callsign_pool_exhausted"_s);
  // Asking again must give the same refusal; a used-up pool does not start over.
  EXPECT_EQ(exhaustionReason(generator), u"callsign_pool_exhausted"_s);
}

TEST_F(AnswerGeneratorTest, DrawsTargetsExchangesAndPileupsAsDocumented) {
  QStringList pool;
  // Builds 40 distinct callsigns, K0A to K9D. For example, i = 23 gives digit 3 and letter C, so
  // K3C.
  for (int i = 0; i < 40; ++i) pool.append(u"K%1A%2"_s.arg(i % 10).arg(QChar(u'A' + i / 10)));
  const struct {
    TrainingMode mode;
    TrainingDifficulty difficulty;
    // The pileup size expected while enough callsigns are left, with the target counted in.
    int callers;
    const char* contest;
  } cases[] = {
      {TrainingMode::Run, TrainingDifficulty::Advanced, 1, "CQ-WPX"},
      {TrainingMode::SearchAndPounce, TrainingDifficulty::Beginner, 1, "CQ-WW-SSB"},
      {TrainingMode::Pileup, TrainingDifficulty::Beginner, 2, "ARRL-DX"},
      {TrainingMode::Pileup, TrainingDifficulty::Standard, 2, "CQ-WPX"},
      {TrainingMode::Pileup, TrainingDifficulty::Advanced, 3, "IARU-HF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode.id().toStdString() + " " + c.difficulty.id().toStdString());
    const QString contestId = QString::fromLatin1(c.contest);
    const QList<ContestAnswer> answers = serveAll(pool, contestId, c.mode, c.difficulty, 77);
    // Compares whole answers in order, so a difference in target, exchange, pileup order or mode
    // fails the case.
    EXPECT_EQ(answers, referenceDraws(pool, *contest(contestId), c.mode, c.callers, 77));

    QSet<QString> served;
    for (qsizetype k = 0; k < answers.size(); ++k) {
      const QStringList& pileup = answers[k].pileupCallsigns();
      // In the last round k is 39 and one callsign is left, so even a three-caller pileup shrinks
      // to the target alone.
      const qsizetype left = pool.size() - k;  // before this target was taken
      ASSERT_EQ(pileup.size(), std::min<qsizetype>(c.callers, left));
      EXPECT_EQ(pileup.front(), answers[k].call());
      // A repeated caller would make the set smaller than the list.
      EXPECT_EQ(QSet<QString>(pileup.begin(), pileup.end()).size(), pileup.size());
      // A station that was already worked as a target must not call again in a later pileup.
      for (const QString& other : pileup.mid(1)) EXPECT_FALSE(served.contains(other));
      EXPECT_FALSE(served.contains(answers[k].call()));
      served.insert(answers[k].call());
    }
    // Together with the check against repeated targets, this shows that the whole pool is worked
    // exactly once.
    EXPECT_EQ(served, QSet<QString>(pool.begin(), pool.end()));
  }
}

TEST_F(AnswerGeneratorTest, APileupWithTwoCallsignsLeftHoldsBoth) {
  const QList<ContestAnswer> answers = serveAll(
      {u"W1AW"_s, u"K2XX"_s}, u"CQ-WPX"_s, TrainingMode::Pileup, TrainingDifficulty::Advanced, 3);
  ASSERT_EQ(answers.size(), 2);
  // With two callsigns in the pool, the second caller of the first pileup has to be the target of
  // the next one.
  EXPECT_THAT(answers[0].pileupCallsigns(), ElementsAre(answers[0].call(), answers[1].call()));
  EXPECT_THAT(answers[1].pileupCallsigns(), ElementsAre(answers[1].call()));
  EXPECT_EQ(answers[1].mode(), TrainingMode::Pileup);
}

TEST_F(AnswerGeneratorTest, TheSameSeedServesTheSameSessionFromTheCommittedPool) {
  const QStringList pool = committedCallsignPool();
  // Stops early if the pool is too small, since the 300 answers drawn below need at least that
  // many callsigns.
  ASSERT_GT(pool.size(), 1000);
  for (const char* id : {"CQ-WPX", "CQ-WW-SSB", "JIDX-SSB"}) {
    SCOPED_TRACE(id);
    const QString contestId = QString::fromLatin1(id);
    const auto first =
        serveAll(pool, contestId, TrainingMode::Pileup, TrainingDifficulty::Advanced, 424242, 300);
    const auto second =
        serveAll(pool, contestId, TrainingMode::Pileup, TrainingDifficulty::Advanced, 424242, 300);
    ASSERT_EQ(first.size(), 300);
    EXPECT_EQ(first, second);
    const auto otherSeed =
        serveAll(pool, contestId, TrainingMode::Pileup, TrainingDifficulty::Advanced, 424243, 300);
    // Guards against a generator that ignores its seed, which would pass the equality check above.
    EXPECT_NE(first, otherSeed);
  }
}

ContestAnswer answer(const char16_t* call, const char16_t* exchange, QStringList pileup,
                     TrainingMode mode) {
  return ContestAnswer(QString::fromUtf16(call), QString::fromUtf16(exchange), std::move(pileup),
                       mode);
}

TEST(AnswerReplayTest, ServesTheRecordedAnswersInOrderThenCompletes) {
  // The marker event carries a callsign as well, so the replay has to select by event type and not
  // by which fields are filled.
  const QList<TrainingRunEvent> events = {
      TrainingRunEvent({.elapsedMs = 10,
                        .type = u"answer"_s,
                        .callsign = u"W1AW"_s,
                        .exchange = u"12"_s,
                        .pileupCallsigns = {u"W1AW"_s, u"K2XX"_s},
                        .modeId = u"pileup"_s}),
      TrainingRunEvent({.elapsedMs = 20,
                        .type = u"marker"_s,
                        .callsign = u"G0AAA"_s,
                        .exchange = u"1"_s,
                        .pileupCallsigns = {},
                        .modeId = u"run"_s}),
      TrainingRunEvent({.elapsedMs = 30,
                        .type = u"answer"_s,
                        .callsign = u"DL1AB"_s,
                        .exchange = u"0014"_s,
                        .pileupCallsigns = {u"DL1AB"_s},
                        .modeId = u"search-and-pounce"_s}),
      TrainingRunEvent({.elapsedMs = 40,
                        .type = u"answer"_s,
                        .callsign = u"JA1XX"_s,
                        .exchange = u"25"_s,
                        .pileupCallsigns = {u"JA1XX"_s},
                        .modeId = u"bogus"_s}),
  };
  ReplayAnswerSource replay = ReplayAnswerSource::fromEvents(events);
  EXPECT_FALSE(replay.isEmpty());
  EXPECT_EQ(replay.generateAnswer(),
            answer(u"W1AW", u"12", {u"W1AW"_s, u"K2XX"_s}, TrainingMode::Pileup));
  // The exchange is compared as text, so the leading zeros of 0014 must survive.
  EXPECT_EQ(replay.generateAnswer(),
            answer(u"DL1AB", u"0014", {u"DL1AB"_s}, TrainingMode::SearchAndPounce));
  // An unknown mode id does not stop the replay; the answer is served as a plain run.
  EXPECT_EQ(replay.generateAnswer(), answer(u"JA1XX", u"25", {u"JA1XX"_s}, TrainingMode::Run));
  EXPECT_EQ(exhaustionReason(replay), u"replay_completed"_s);
  EXPECT_EQ(exhaustionReason(replay), u"replay_completed"_s);

  // Emptiness refers to answers and not to events: a list holding one marker has nothing to serve.
  EXPECT_TRUE(ReplayAnswerSource::fromEvents({events[1]}).isEmpty());
}

// Serves a fixed list, then runs out.
class ListSource : public AnswerSource {
 public:
  explicit ListSource(QList<ContestAnswer> answers) : answers_(std::move(answers)) {}
  ContestAnswer generateAnswer() override {
    // The check has to come first, because takeFirst() requires a list that is not empty.
    if (answers_.isEmpty()) throw AnswerSourceExhausted(u"callsign_pool_exhausted"_s);
    return answers_.takeFirst();
  }

 private:
  QList<ContestAnswer> answers_;
};

TEST(AnswerRecordingTest, RecordsEachServedAnswerBeforeReturningItAndNothingOnExhaustion) {
  const ContestAnswer a = answer(u"W1AW", u"1", {u"W1AW"_s}, TrainingMode::Run);
  const ContestAnswer b = answer(u"K2XX", u"2", {u"K2XX"_s, u"W1AW"_s}, TrainingMode::Pileup);
  QList<ContestAnswer> recorded;
  RecordingAnswerSource source(std::make_unique<ListSource>(QList<ContestAnswer>{a, b}),
                               [&](const ContestAnswer& served) { recorded.append(served); });
  EXPECT_EQ(source.generateAnswer(), a);
  // Looking at the list between the two calls shows that an answer is reported as it is served and
  // not collected for later.
  EXPECT_THAT(recorded, ElementsAre(a));
  EXPECT_EQ(source.generateAnswer(), b);
  EXPECT_EQ(exhaustionReason(source), u"callsign_pool_exhausted"_s);
  // The refused third call must leave the record as it was.
  EXPECT_THAT(recorded, ElementsAre(a, b));
}

// A recorded session replays as it was served, and a replay records the same events again.
TEST(AnswerRecordingTest, ARecordedSessionReplaysAndRecordsAgainUnchanged) {
  const QList<ContestAnswer> served = {
      answer(u"W1AW", u"1", {u"W1AW"_s, u"K2XX"_s, u"G0ABC"_s}, TrainingMode::Pileup),
      answer(u"G0ABC", u"2", {u"G0ABC"_s}, TrainingMode::Pileup),
  };
  QList<TrainingRunEvent> events;
  const auto record = [&events](const ContestAnswer& a) {
    // Passing each event through encode and decode makes the replay work from what survives
    // storage. The times come from the list size, so the two answers get 100 and 200 ms.
    events.append(TrainingRunEvent::decode(
        TrainingRunEvent::fromAnswer(100 * (events.size() + 1), a).encode()));
  };
  RecordingAnswerSource live(std::make_unique<ListSource>(served), record);
  live.generateAnswer();
  live.generateAnswer();

  // Empties the list that the callback still writes to. Without this the replayed answers would be
  // appended after the first ones and stamped 300 and 400 ms.
  const QList<TrainingRunEvent> first = std::exchange(events, {});
  RecordingAnswerSource replay(
      std::make_unique<ReplayAnswerSource>(ReplayAnswerSource::fromEvents(first)), record);
  EXPECT_EQ(replay.generateAnswer(), served[0]);
  EXPECT_EQ(replay.generateAnswer(), served[1]);
  EXPECT_EQ(exhaustionReason(replay), u"replay_completed"_s);
  EXPECT_EQ(events, first);
}

}  // namespace
}  // namespace voxpile
