// One running session: its start-up, the keyboard reaching it, the RST fill rule and its stop.
#include "contest_run/contest_running_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/session_random.h"
#include "contest_run/contest_operation_event_handler.h"
#include "contest_run/contest_timer.h"
#include "contest_run/session_fixture.h"
#include "support/key_input.h"
#include "support/single_call_states.h"
#include "training/replay_answer_source.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using ::testing::Contains;
using ::testing::Not;

// Drives a whole session from outside: keys are tapped in a real window, the audio engine's clips
// and the machine's state show the answer, and the callbacks collect what the session reports.
// Time is virtual, so a test must play or advance the clock before a retry or the end of a clip
// can happen.
class RunningManagerTest : public ::testing::Test {
 protected:
  // The window is active and its field focused before a session starts, so that tapped keys have
  // somewhere to go. Playback is running by then too, because the first station is heard straight
  // from the start.
  RunningManagerTest() : timer(s.scheduler, {}) {
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    s.input.inputControlStream().listen([this](int code) { controlCodes.append(code); });
    waitOrThrow(s.player.startPlay());
  }
  // Stops the session in the destructor's body, while the lists its callbacks append to still
  // exist; they are declared after session and so are destroyed before it. A test that has already
  // stopped its session gets a second stop() here, which must be harmless.
  ~RunningManagerTest() override {
    if (session) session->stop();
  }

  // The stop callback only notes the reason and doesn't stop the session, so a test that wants it
  // ended calls stop() itself.
  ContestRunningManager::Config config(std::unique_ptr<AnswerSource> source) {
    ContestRunningManager::Config c;
    c.runId = u"run-3"_s;
    c.contestType = s.wpx();
    c.questionSeed = 42;
    c.replaySource = std::move(source);
    c.recordAnswer = [this](const ContestAnswer& a) { served.append(a.call()); };
    c.stop = [this](const QString& reason) { stopReasons.append(reason); };
    return c;
  }

  // Assigning session drops the fixture's hold on an earlier one. A test that starts twice stops
  // the first session beforehand, since both share the same services and timer.
  void startWith(QList<ContestAnswer> answers) {
    session = ContestRunningManager::start(
        s.data, timer, config(std::make_unique<ReplayAnswerSource>(std::move(answers))));
  }

  // The reference lasts only as long as something owns that state, so read it afresh after a
  // transition instead of keeping it.
  const SingleCallRunState& state() const { return *session->stateMachine()->currentState(); }

  // s is declared first because the timer is built on its scheduler; reverse destruction then
  // takes the timer down before the scheduler.
  SessionServices s;
  ContestTimer timer;
  QWidget window;
  KeyInput keys{window};
  std::shared_ptr<ContestRunningManager> session;
  QStringList served;
  QStringList stopReasons;
  QList<int> controlCodes;
};

ContestAnswer runAnswer(const QString& call, TrainingMode mode = TrainingMode::Run) {
  return ContestAnswer(call, u"12"_s, {call}, mode);
}

TEST_F(RunningManagerTest, TheFirstStationChoosesTheMachineAndIsHeardWithoutAKey) {
  // The two stations have different modes, and the state that follows is a search-and-pounce one,
  // so the first answer decides. Only K1ABC is in served: W9XYZ isn't drawn until the first
  // contact is over.
  startWith({runAnswer(u"K1ABC"_s, TrainingMode::SearchAndPounce), runAnswer(u"W9XYZ"_s)});
  EXPECT_STREQ(state().typeName(), "SpListeningCq");
  EXPECT_EQ(served, QStringList{u"K1ABC"_s});
  ASSERT_NE(s.loader.sessionRandom(), nullptr);
  ASSERT_TRUE(s.heard(1));
  EXPECT_EQ(s.clip(0), s.clipOf({VoicePiece::phrase(u"Global"_s, u"CQ.wav"_s),
                                 VoicePiece::spelled(u"US"_s, u"K1ABC"_s)}));
  session->stop();

  const QStringList pileup{u"K1ABC"_s, u"W9XYZ"_s};
  session = ContestRunningManager::start(
      s.data, timer,
      config(std::make_unique<ReplayAnswerSource>(
          QList<ContestAnswer>{ContestAnswer(u"K1ABC"_s, u"12"_s, pileup, TrainingMode::Pileup)})));
  const auto* calling = stateAs<WaitingSubmitCall>(&state());
  ASSERT_NE(calling, nullptr);
  EXPECT_EQ(calling->pileupCallsigns, pileup);
}

TEST_F(RunningManagerTest, EnterWithTheCallAloneFillsRstOnceTheStationAnswers) {
  startWith({runAnswer(u"K1ABC"_s)});
  ASSERT_TRUE(s.heard(1));
  s.input.setHisCall(u"K1ABC"_s);
  keys.tap(Qt::Key_Return);
  ASSERT_TRUE(s.playUntil([&] { return std::string(state().typeName()) == "WaitingSubmitMyExchange"; }));
  // Control codes are delivered on a later turn of the event loop, so the loop gets to run before
  // the list is read.
  SessionServices::settle([] { return true; });
  EXPECT_TRUE(s.input.isRstFilled());
  EXPECT_THAT(controlCodes, Contains(ContestInputHandler::kRstFilled));
}

TEST_F(RunningManagerTest, TheSemicolonAndTheExchangeKeyLeaveRstAlone) {
  startWith({runAnswer(u"K1ABC"_s)});
  ASSERT_TRUE(s.heard(1));
  s.input.setHisCall(u"K1ABC"_s);
  // Semicolon sends the call and the operator's exchange as one command. It reaches the same state
  // as Enter in the test above, but without the RST fill.
  keys.tap(Qt::Key_Semicolon, Qt::NoModifier, u";"_s);
  ASSERT_TRUE(s.playUntil([&] { return std::string(state().typeName()) == "WaitingSubmitMyExchange"; }));
  s.playOut();
  EXPECT_FALSE(s.input.isRstFilled());

  // controlCodes isn't cleared between the two sessions, so the last check of this test covers the
  // semicolon as well as F5 and F2.
  session->stop();
  startWith({runAnswer(u"W9XYZ"_s)});
  s.input.setHisCall(u"W9XYZ"_s);
  keys.tap(Qt::Key_F5);  // his call: the station asks for the exchange
  ASSERT_TRUE(s.playUntil([&] { return std::string(state().typeName()) == "HeAskForExchange"; }));
  keys.tap(Qt::Key_F2);  // exchange
  ASSERT_TRUE(s.playUntil([&] { return std::string(state().typeName()) == "WaitingSubmitMyExchange"; }));
  EXPECT_FALSE(s.input.isRstFilled());
  EXPECT_THAT(controlCodes, Not(Contains(ContestInputHandler::kRstFilled)));
}

TEST_F(RunningManagerTest, PouncingFillsRstAndTheSpaceBarSwitchesFields) {
  startWith({runAnswer(u"K1ABC"_s, TrainingMode::SearchAndPounce)});
  ASSERT_TRUE(s.heard(1));
  keys.tap(Qt::Key_Space, Qt::NoModifier, u" "_s);
  ASSERT_TRUE(SessionServices::settle([&] { return controlCodes.contains(ContestInputHandler::kSwitchFields); }));
  EXPECT_TRUE(s.input.isRstFilled());  // moving on from RST counts as filling it
  EXPECT_THAT(controlCodes, Not(Contains(ContestInputHandler::kRstFilled)));

  // Puts RST back to unfilled after the space bar set it, so that the code awaited below can come
  // only from Enter.
  s.input.setRstFilled(false);
  s.input.setHisCall(u"K1ABC"_s);
  keys.tap(Qt::Key_Return);
  ASSERT_TRUE(s.playUntil([&] { return controlCodes.contains(ContestInputHandler::kRstFilled); }));
  EXPECT_STREQ(state().typeName(), "SpWaitingHisExchange");
}

TEST_F(RunningManagerTest, AfterStopKeysAndTimersNoLongerReachTheSession) {
  startWith({runAnswer(u"K1ABC"_s), runAnswer(u"W9XYZ"_s)});
  ASSERT_TRUE(s.heard(1));
  session->stop();
  EXPECT_EQ(s.loader.sessionRandom(), nullptr);
  EXPECT_EQ(session->stateMachine()->listenerCount(), 0u);
  const auto stateAtStop = session->stateMachine()->currentState();
  const auto clipsAtStop = s.engine->clips().size();
  keys.tap(Qt::Key_F1);
  s.input.setHisCall(u"K1ABC"_s);
  keys.tap(Qt::Key_Return);
  // The condition can't come true, so this uses up its whole limit and gives queued key commands
  // every chance to arrive.
  SessionServices::settle([] { return false; }, 200);
  // A minute is six of the ten-second retry intervals, so a retry timer left behind would show up
  // as a new clip or state.
  s.scheduler.advance(60'000);
  EXPECT_EQ(s.engine->clips().size(), clipsAtStop);
  EXPECT_EQ(session->stateMachine()->currentState(), stateAtStop);
  EXPECT_EQ(s.scheduler.pendingTimers(), 0);
}

TEST_F(RunningManagerTest, AFailedFirstDrawUndoesTheStart) {
  // The source fails while start() is still running, so session stays null and nobody could call
  // stop(). start() itself has to take back the session's random source and the key handling,
  // which the checks below look for.
  EXPECT_THROW(ContestRunningManager::start(s.data, timer, config(std::make_unique<FailingSource>())),
               std::runtime_error);
  EXPECT_EQ(s.loader.sessionRandom(), nullptr);
  keys.tap(Qt::Key_F1);
  SessionServices::settle([] { return false; }, 200);
  EXPECT_TRUE(s.engine->clips().isEmpty());
}

}  // namespace
}  // namespace voxpile
