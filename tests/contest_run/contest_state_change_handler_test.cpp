// What the arrival in each contact state does: retries, the other station's audio, the verdict on
// the operator's report, logging and scoring, the next station, and the end of the stations.
#include "contest_run/contest_state_change_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_training_effects.h"
#include "audio/pileup_mixer.h"
#include "common/fire_and_forget.h"
#include "contest_run/contest_timer.h"
#include "contest_run/score_manager.h"
#include "contest_run/session_fixture.h"
#include "support/single_call_states.h"
#include "training/audio_training_profile.h"
#include "training/replay_answer_source.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

const QString kRunId = QStringLiteral("run-7");
// In these tests the stations' calls are spelled in kUs and the operator's transmissions in
// kGlobal. The CQ phrase ahead of a search-and-pounce station's call is also kGlobal.
const QString kUs = QStringLiteral("US");
const QString kGlobal = QStringLiteral("Global");

// Closes the loop that a session runs in: an event moves the machine, the listener passes the new
// state to the handler, and the handler plays audio, waits and sends further events to the same
// machine. Tests push one event in and read the results from transitions, the engine's clips, the
// database and the callback lists.
class StateChangeHandlerTest : public ::testing::Test {
 protected:
  StateChangeHandlerTest() : timer(s.scheduler, {}) { waitOrThrow(s.player.startPlay()); }
  // The handler is disposed while the machine, timer and lists it works with are still alive. The
  // check covers a test that ends before startIn() has made one.
  ~StateChangeHandlerTest() override {
    if (handler) handler->dispose();
  }

  // A machine of `declare`'s table in `state`, whose every transition goes to the handler, and the
  // handler told of that first state. `next` are the stations served after each contact.
  void startIn(std::shared_ptr<const SingleCallRunState> state, QList<ContestAnswer> next = {},
               void (*declare)(SingleCallStateMachine::Builder&) = &declareSingleCallRunStates) {
    // The listener uses handler before it has been made, which works because it runs only on a
    // transition, and the first of those comes after the assignment below.
    machine = machineIn(state, declare, [this](const SingleCallTransition& t) {
      if (const auto* valid = t.asValid()) {
        // The state is recorded before the handler sees it, so transitions grows as soon as the
        // machine moves, even while the handler's audio and waiting for that state are still to
        // come.
        transitions.append(valid->toState());
        fireAndForget(handler->handleToState(valid->toState(), valid->event()), u"test"_s);
      }
    });
    scores = std::make_shared<ScoreManager>(type->scoreCalculator());
    QObject::connect(scores.get(), &ScoreManager::verifiedScorePublished,
                     [this](const ScoreData& score) { verified.append(score); });
    handler = std::make_shared<ContestStateChangeHandler>(
        kRunId, timer, type, s.data, machine, scores,
        std::make_shared<ReplayAnswerSource>(std::move(next)),
        [this](const QString& reason) { stopReasons.append(reason); },
        [this](const QsoTableData& row) { unstored.append(row); });
    // No event led to the first state, hence the null. It isn't recorded either, so transitions[0]
    // is the result of the first event or retry and not the starting state.
    fireAndForget(handler->handleToState(state, nullptr), u"test"_s);
  }

  // The machine moves inside this call, so the new state is in transitions when it returns; what
  // the handler does in response needs the clock to advance.
  void send(std::shared_ptr<const SingleCallRunEvent> event) { machine->transition(event); }

  // Plays on in virtual time until `count` transitions have happened (or a minute has passed).
  bool playUntilTransitions(int count) {
    return s.playUntil([&] { return transitions.size() >= count; });
  }

  QByteArray inUs(const QString& text) { return s.clipOf({VoicePiece::spelled(kUs, text)}); }

  SessionServices s;
  ContestTimer timer;
  std::shared_ptr<const ContestType> type = s.wpx();
  std::shared_ptr<SingleCallStateMachine> machine;
  std::shared_ptr<ScoreManager> scores;
  std::shared_ptr<ContestStateChangeHandler> handler;
  QList<std::shared_ptr<const SingleCallRunState>> transitions;
  QList<ScoreData> verified;
  QStringList stopReasons;
  QList<QsoTableData> unstored;
};

// A served station that calls alone: the list of callers holds just its own call.
ContestAnswer answer(const QString& call, const QString& exchange) {
  return ContestAnswer(call, exchange, {call}, TrainingMode::Run);
}

// The point at which K1ABC has sent its exchange, 12, and waits for the operator's. submittedCall
// is what the operator sent as the call; a different one in the later SubmitMyExchange counts as a
// correction.
std::shared_ptr<const SingleCallRunState> answered(const QString& submittedCall) {
  return makeState<WaitingSubmitMyExchange>(u"K1ABC"_s, u"12"_s, submittedCall,
                                            PlayExchange{u"12"_s, false}, true);
}

TEST_F(StateChangeHandlerTest, AnUnansweredPileupCallsAgainEveryTenSecondsTheSameWay) {
  // A beginner's session plays the mix as it is (no tempo, fading or noise).
  const auto profile = AudioTrainingProfile::fromDifficulty(7, TrainingDifficulty::Beginner);
  s.player.setTrainingProfile(profile);
  const QStringList pileup{u"K1ABC"_s, u"W9XYZ"_s, u"N2QQ"_s};
  startIn(makeState<WaitingSubmitCall>(u"K1ABC"_s, u"12"_s, pileup));
  ASSERT_TRUE(s.heard(1));
  // The station to be worked is the base of the mix and the other two are laid over it, offset by
  // the profile's stagger. The order of the calls matters, because the comparison is of the exact
  // bytes.
  const QByteArray mixed = mixPileup(inUs(pileup[0]), {inUs(pileup[1]), inUs(pileup[2])},
                                     profile.pileupStagger());
  EXPECT_EQ(s.clip(0), mixed);
  // 9'999 ms gives nothing and one more ms gives the retry, so the interval is exactly 10 seconds
  // from the arrival in the state. Waiting for a clip with heard() doesn't move the clock, or the
  // start at 10'000 below would not hold.
  s.scheduler.advance(9'999);
  EXPECT_TRUE(transitions.isEmpty());
  s.scheduler.advance(1);
  ASSERT_EQ(transitions.size(), 1);
  ASSERT_TRUE(s.heard(2));
  EXPECT_EQ(s.clip(1), mixed);
  EXPECT_EQ(s.engine->clips()[1]->startedAt, 10'000);
  // A retry is itself an arrival in the state, so it starts the next ten seconds; the third call
  // needs no event from the operator.
  s.scheduler.advance(10'000);
  ASSERT_TRUE(s.heard(3));
  EXPECT_EQ(s.clip(2), mixed);
  // The retried state still carries the complete pileup, which is why the mix comes out the same.
  EXPECT_TRUE(sameState(*transitions.back(), *makeState<WaitingSubmitCall>(u"K1ABC"_s, u"12"_s, pileup)));
}

TEST_F(StateChangeHandlerTest, APileupIsStaggeredByTheSessionsDifficultyNotTheCurrentSetting) {
  // The operator may change the setting while a session runs; the session keeps its own, the
  // difficulty of the player's profile.
  s.settings.setDifficultyId(TrainingDifficulty(TrainingDifficulty::Beginner).id());
  const auto profile = AudioTrainingProfile::fromDifficulty(7, TrainingDifficulty::Advanced);
  // The stored setting says Beginner and the player's profile says Advanced. The expected clip is
  // built from the profile alone, so taking the stagger from the setting would change the bytes.
  s.player.setTrainingProfile(profile);
  const QStringList pileup{u"K1ABC"_s, u"W9XYZ"_s};
  startIn(makeState<WaitingSubmitCall>(u"K1ABC"_s, u"12"_s, pileup));
  ASSERT_TRUE(s.heard(1));
  // Fresh effects from the same profile reproduce what the player does to the clip. The calls are
  // mixed first and the effects go over the finished mix, not over each voice.
  AudioTrainingEffects effects(profile);
  EXPECT_EQ(s.clip(0), effects.apply(mixPileup(inUs(pileup[0]), {inUs(pileup[1])},
                                               profile.pileupStagger())));
}

TEST_F(StateChangeHandlerTest, TheStationAsksForTheNumberAndAfterARetryAddsTheOperatorsCall) {
  // The last argument is false for the first request, which is the NR phrase alone. The retry
  // after ten seconds puts W1AW, the operator's call, in front of it.
  startIn(makeState<HeAskForExchange>(u"K1ABC"_s, u"12"_s, u"K1ABC"_s, false));
  ASSERT_TRUE(s.heard(1));
  EXPECT_EQ(s.clip(0), s.clipOf({VoicePiece::phrase(kUs, u"NR.wav"_s)}));
  s.scheduler.advance(10'000);
  ASSERT_TRUE(s.heard(2));
  EXPECT_EQ(s.clip(1), s.clipOf({VoicePiece::spelled(kUs, u"W1AW"_s),
                                 VoicePiece::phrase(kUs, u"NR.wav"_s)}));
}

TEST_F(StateChangeHandlerTest, TheVerdictComesHalfASecondAfterTheReportHasBeenHeard) {
  startIn(makeState<WaitingSubmitCall>(u"K1ABC"_s, u"12"_s));
  ASSERT_TRUE(s.heard(1));
  // Lets the station's first call finish, so that the only audio still to be waited for is the
  // report sent next.
  s.playOut();
  const qint64 sentAt = s.scheduler.now();
  send(makeEvent<SubmitCallAndHisExchange>(u"K1ABD"_s, u"001"_s, true));
  ASSERT_TRUE(s.heard(2));
  const auto& report = *s.engine->clips()[1];
  EXPECT_EQ(report.pcm, s.clipOf({VoicePiece::spelled(kGlobal, u"K1ABD"_s),
                                  VoicePiece::phrase(kGlobal, u"EXCH.wav"_s),
                                  VoicePiece::spelled(kGlobal, type->formatExchangeForAudio(u"001"))}));
  // Long past the 10 seconds a retry would take, while the report still plays: no retry.
  ASSERT_GT(AudioPlayer::defaultEstimateDuration(report.pcm.size()), 1'000'000);
  while (report.endedAt < 0) s.scheduler.advance(10);
  // endedAt is negative while a clip plays. The loop above moves in steps of 10 ms, so the clock
  // may already be a little past the end when it leaves.
  const qint64 endedAt = report.endedAt;
  // Subtracting now() makes up for that overshoot. With an end at 5'003 and the clock at 5'010,
  // this advances 492 ms to 5'502, which is 499 ms after the end: one short of the half second.
  // Only the submit itself has made a transition so far.
  s.scheduler.advance(endedAt + 499 - s.scheduler.now());
  EXPECT_EQ(transitions.size(), 1);
  // Goes on to 600 ms after the end, so the verdict must come between 500 and 600 ms after the
  // report was heard.
  s.scheduler.advance(101);
  ASSERT_EQ(transitions.size(), 2);
  // K1ABD is close to K1ABC: the station corrects its call and sends its exchange.
  const auto* answer = stateAs<WaitingSubmitMyExchange>(transitions[1].get());
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->audioPlayType, AudioPlayType(PlayCallExchange{u"K1ABC"_s, u"12"_s, false}));
  EXPECT_GE(s.scheduler.now() - sentAt, 500);
}

TEST_F(StateChangeHandlerTest, AnUnrelatedReportMakesTheStationCallAgainAlone) {
  // JA1XX resembles neither caller. The state that comes back has K1ABC without the pileup list,
  // so W9XYZ is no longer heard.
  startIn(makeState<WaitingSubmitCall>(u"K1ABC"_s, u"12"_s, QStringList{u"K1ABC"_s, u"W9XYZ"_s}));
  ASSERT_TRUE(s.heard(1));
  send(makeEvent<SubmitCallAndHisExchange>(u"JA1XX"_s, u"001"_s, true));
  ASSERT_TRUE(playUntilTransitions(2));
  EXPECT_TRUE(sameState(*transitions[1], *makeState<WaitingSubmitCall>(u"K1ABC"_s, u"12"_s)));
}

TEST_F(StateChangeHandlerTest, AVerdictIsDroppedWhenTheStateHasMovedOn) {
  startIn(makeState<WaitingSubmitCall>(u"K1ABC"_s, u"12"_s));
  ASSERT_TRUE(s.heard(1));
  send(makeEvent<SubmitCallAndHisExchange>(u"JA1XX"_s, u"001"_s, true));
  ASSERT_TRUE(s.heard(2));
  send(makeEvent<ReceiveExchange>());  // the state moves on while the report plays
  ASSERT_EQ(transitions.size(), 2);
  s.playOut();
  // A full second is more than the half second a verdict waits after the report, so a verdict that
  // was still alive would have made a third transition by now.
  s.scheduler.advance(1'000);
  EXPECT_EQ(transitions.size(), 2);
  EXPECT_NE(stateAs<WaitingSubmitMyExchange>(machine->currentState().get()), nullptr);
}

TEST_F(StateChangeHandlerTest, ACorrectedContactIsLoggedScoredAndTheNextStationCalls) {
  // The operator first sent K1ABC, which was right, and now changes it to K1ABD. The contact is
  // logged with the call as entered beside the correct one, so a wrong call makes a row and not an
  // error.
  startIn(answered(u"K1ABC"_s), {answer(u"W9XYZ"_s, u"7"_s)});
  ASSERT_TRUE(s.heard(1));
  s.playOut();
  s.input.setHisCall(u"K1ABD"_s);
  s.input.setExchange(u"012"_s);
  // The clock has already moved while the first clip played out. Starting the timer only here
  // shows that the row's time of 3 seconds is session time and not the scheduler's time.
  timer.start(10);
  s.scheduler.advance(3'000);
  send(makeEvent<SubmitMyExchange>(u"012"_s, u"K1ABD"_s));
  ASSERT_TRUE(playUntilTransitions(2));
  ASSERT_TRUE(s.playUntilHeard(3));

  // Clip 0 is K1ABC's exchange, clip 1 the operator's closing transmission and clip 2 the next
  // station's call. The closing one begins with the call because it differs from the call
  // submitted before.
  const auto& closing = *s.engine->clips()[1];
  EXPECT_EQ(closing.pcm, s.clipOf({VoicePiece::spelled(kGlobal, u"K1ABD"_s),
                                   VoicePiece::phrase(kGlobal, u"TU_QRZ.wav"_s)}));
  // The next station calls once the closing transmission has been heard.
  EXPECT_GE(s.engine->clips()[2]->startedAt, closing.endedAt);
  EXPECT_TRUE(sameState(*transitions[1], *makeState<WaitingSubmitCall>(u"W9XYZ"_s, u"7"_s,
                                                                        QStringList{u"W9XYZ"_s})));

  const QList<QsoTableData> rows = waitOrThrow(s.database().qsosOfRun(kRunId));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].callsign, u"K1ABD");
  EXPECT_EQ(rows[0].callsignCorrect, u"K1ABC");
  EXPECT_EQ(rows[0].exchange, u"12");  // leading zero dropped
  EXPECT_EQ(rows[0].exchangeCorrect, u"12");
  EXPECT_EQ(rows[0].stationCallsign, u"W1AW");
  EXPECT_EQ(rows[0].utcInSeconds, 3);
  EXPECT_TRUE(s.input.hisCall().isEmpty());
  // The verified score is published later than the row is stored, so it has to be waited for. The
  // raw score counts the contact although its call is wrong.
  ASSERT_TRUE(SessionServices::settle([&] { return !verified.isEmpty(); }));
  EXPECT_EQ(scores->rawScore().qsos(), 1);
  EXPECT_EQ(verified.back(), scores->verifiedScore());
}

TEST_F(StateChangeHandlerTest, AContactWithAnEmptyFieldIsNotLoggedButTheNextStationCalls) {
  startIn(answered(u"K1ABC"_s), {answer(u"W9XYZ"_s, u"7"_s)});
  ASSERT_TRUE(s.heard(1));
  s.input.setHisCall(u"K1ABC"_s);
  // Only the exchange is missing; the call is filled in. One empty field is enough to keep the
  // contact out of the log, yet the entry fields are cleared and the next station is served as
  // usual.
  send(makeEvent<SubmitMyExchange>(QString(), u"K1ABC"_s));
  ASSERT_TRUE(playUntilTransitions(2));
  EXPECT_TRUE(waitOrThrow(s.database().qsosOfRun(kRunId)).isEmpty());
  EXPECT_TRUE(s.input.hisCall().isEmpty());
  EXPECT_EQ(transitions[1]->call, u"W9XYZ");
  // Without a correction the closing transmission is the phrase alone.
  EXPECT_EQ(s.clip(1), s.mine(u"TU_QRZ.wav"_s));
}

TEST_F(StateChangeHandlerTest, AContactTheLogCannotStoreIsReportedAndTheNextStationStillCalls) {
  // Makes writes to the log table fail from the start, while reading it still works for the check
  // at the end.
  s.failWritesTo(u"qso_table"_s);
  startIn(answered(u"K1ABC"_s), {answer(u"W9XYZ"_s, u"7"_s)});
  ASSERT_TRUE(s.heard(1));
  s.input.setHisCall(u"K1ABD"_s);
  timer.start(10);
  s.scheduler.advance(2'000);
  // The exchange entry field isn't set in this test, so the 12 in the reported row comes from the
  // event. The row passed to the callback is complete, with the correct call and the session time,
  // so the contact isn't lost.
  send(makeEvent<SubmitMyExchange>(u"12"_s, u"K1ABD"_s));
  ASSERT_TRUE(playUntilTransitions(2));
  EXPECT_EQ(transitions[1]->call, u"W9XYZ");
  ASSERT_EQ(unstored.size(), 1);
  EXPECT_EQ(unstored[0].runId, kRunId);
  EXPECT_EQ(unstored[0].callsign, u"K1ABD");
  EXPECT_EQ(unstored[0].callsignCorrect, u"K1ABC");
  EXPECT_EQ(unstored[0].exchange, u"12");
  EXPECT_EQ(unstored[0].utcInSeconds, 2);
  EXPECT_TRUE(waitOrThrow(s.database().qsosOfRun(kRunId)).isEmpty());
  // Nothing is scored that is not in the log.
  EXPECT_EQ(scores->rawScore().qsos(), 0);
}

TEST_F(StateChangeHandlerTest, WhenNoStationIsLeftTheSessionStopsOnceTheAudioHasEnded) {
  // No further answers are given, so the replay source is already used up when the handler asks
  // for the next station.
  startIn(answered(u"K1ABC"_s));
  ASSERT_TRUE(s.heard(1));
  send(makeEvent<SubmitMyExchange>(u"12"_s, u"K1ABC"_s));
  ASSERT_TRUE(s.heard(2));
  const auto& closing = *s.engine->clips()[1];
  ASSERT_TRUE(s.playUntil([&] { return !stopReasons.isEmpty(); }));
  // The stop waits for the closing transmission: the reason may not be reported before that clip
  // has ended.
  EXPECT_GE(s.scheduler.now(), closing.endedAt);
  EXPECT_EQ(stopReasons, QStringList{u"replay_completed"_s});
  EXPECT_EQ(transitions.size(), 1);  // no NextCall
}

TEST_F(StateChangeHandlerTest, AfterDisposeNothingIsSentPlayedOrRetried) {
  startIn(makeState<WaitingSubmitCall>(u"K1ABC"_s, u"12"_s));
  ASSERT_TRUE(s.heard(1));
  send(makeEvent<SubmitCallAndHisExchange>(u"JA1XX"_s, u"001"_s, true));
  ASSERT_TRUE(s.heard(2));
  // Disposed at the busiest moment: the report is playing and its verdict is still to come. A
  // minute of virtual time would be enough for the verdict, its audio and several retries, and the
  // count of pending timers shows that none was left waiting.
  handler->dispose();
  s.scheduler.advance(60'000);
  EXPECT_EQ(transitions.size(), 1);
  EXPECT_EQ(s.engine->clips().size(), 2);
  EXPECT_EQ(s.scheduler.pendingTimers(), 0);
}

TEST_F(StateChangeHandlerTest, SearchAndPounceAnswerAndLoggingFromTheEntryFields) {
  startIn(makeState<SpListeningCq>(u"K1ABC"_s, u"12"_s), {answer(u"W9XYZ"_s, u"7"_s)},
          &declareSearchAndPounceStates);
  ASSERT_TRUE(s.heard(1));
  EXPECT_EQ(s.clip(0), s.clipOf({VoicePiece::phrase(kGlobal, u"CQ.wav"_s),
                                 VoicePiece::spelled(kUs, u"K1ABC"_s)}));
  s.playOut();
  // A single pounce gives two clips in a row: the operator's own call, then the station's reply
  // with W1AW, 5 9 and its exchange.
  send(makeEvent<SpPounce>());
  ASSERT_TRUE(s.playUntilHeard(3));
  EXPECT_EQ(s.clip(1), s.clipOf({VoicePiece::spelled(kGlobal, u"W1AW"_s)}));
  EXPECT_EQ(s.clip(2), s.clipOf({VoicePiece::spelled(kUs, u"W1AW"_s), VoicePiece::phrase(kUs, u"5_9.wav"_s),
                                 VoicePiece::spelled(kUs, type->formatExchangeForAudio(u"12"))}));
  s.playOut();
  s.input.setHisCall(u"K1ABC"_s);
  s.input.setExchange(u"12"_s);
  // The event carries 001 while the exchange field holds 12, and the row below has 12. In this
  // mode the log takes the station's call and exchange from the entry fields; the event's text is
  // the operator's own number.
  send(makeEvent<SpSubmitHisExchange>(u"001"_s));
  ASSERT_TRUE(playUntilTransitions(3));
  // The pounce and the submit are the first two transitions, so the next station's call is the
  // third.
  EXPECT_EQ(transitions[2]->call, u"W9XYZ");
  const QList<QsoTableData> rows = waitOrThrow(s.database().qsosOfRun(kRunId));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].callsign, u"K1ABC");
  EXPECT_EQ(rows[0].exchange, u"12");
}

}  // namespace
}  // namespace voxpile
