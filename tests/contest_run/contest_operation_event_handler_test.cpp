// The operator's commands: what the operator transmits and what the contact's machine is told.
#include "contest_run/contest_operation_event_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contest_run/session_fixture.h"
#include "support/single_call_states.h"

namespace voxpile {
namespace {

// The handler counts logged contacts under this id, so rows filed under another id must not change
// its serial number.
const QString kRunId = QStringLiteral("run-1");

// Puts a contact's machine straight into a chosen state, presses one key and looks at two results:
// the clips the engine was given and the transitions the machine reported. There is no session
// manager here, so a test moves the clock itself.
class OperationEventHandlerTest : public ::testing::Test {
 protected:
  // The player must be running before a command can be heard, since no session is there to start
  // it.
  OperationEventHandlerTest() { waitOrThrow(s.player.startPlay()); }
  ~OperationEventHandlerTest() override {
    if (handler) handler->dispose();
  }

  // A run machine in `state` and a handler over it.
  void startIn(std::shared_ptr<const SingleCallRunState> state) {
    // The machine is made first because the handler is built over it. A transition that is not
    // valid is stored as a null entry, so it still counts in the list's size. Calling this again
    // replaces machine and handler but keeps the old transitions, so a test that does so clears
    // the list first.
    machine = runMachineIn(std::move(state), [this](const SingleCallTransition& t) {
      transitions.append(t.asValid() ? t.asValid()->toState() : nullptr);
    });
    handler = std::make_shared<ContestOperationEventHandler>(s.data, kRunId, s.wpx(), s.input,
                                                             machine);
  }

  // Handles the command and lets everything it started settle (audio loads, database reads).
  void press(OperationEvent event) {
    waitOrThrow(handler->handleOperationEvent(event));
    SessionServices::settle([] { return true; });
    // Advancing by zero runs the timers that are due now without letting time pass, so a clip can
    // start here but a longer one is still playing when the test looks at it.
    s.scheduler.advance(0);
  }

  // Waits for `count` transitions (some commands read the database before they send).
  bool reached(int count) {
    // Counts from the last time the list was cleared and is also true for more than count, so
    // tests that need an exact number check the size as well.
    return SessionServices::settle([&] { return transitions.size() >= count; });
  }

  // Both fields are overwritten, so passing an empty string clears what an earlier step typed.
  void typed(const QString& call, const QString& exchange) {
    s.input.setHisCall(call);
    s.input.setExchange(exchange);
  }

  void logRow(const QString& runId, const QString& call) {
    QsoTableData row;
    row.runId = runId;
    row.callsign = call;
    row.exchange = QStringLiteral("1");
    ASSERT_TRUE(waitOrThrow(s.database().insertQso(row)).has_value());
  }

  // Machine and handler are declared after the services they use and so are released before them.
  SessionServices s;
  std::shared_ptr<SingleCallStateMachine> machine;
  std::shared_ptr<ContestOperationEventHandler> handler;
  QList<std::shared_ptr<const SingleCallRunState>> transitions;
};

std::shared_ptr<const SingleCallRunState> calling() {
  return makeState<WaitingSubmitCall>(QStringLiteral("K1ABC"), QStringLiteral("12"));
}

std::shared_ptr<const SingleCallRunState> askingForExchange() {
  return makeState<HeAskForExchange>(QStringLiteral("K1ABC"), QStringLiteral("12"),
                                     QStringLiteral("K1ABC"), false);
}

std::shared_ptr<const SingleCallRunState> answered() {
  return makeState<WaitingSubmitMyExchange>(QStringLiteral("K1ABC"), QStringLiteral("12"),
                                            QStringLiteral("K1ABC"),
                                            PlayExchange{QStringLiteral("12"), false}, true);
}

TEST_F(OperationEventHandlerTest, PhraseKeysCutOffWhatPlaysAndLeaveTheContactAlone) {
  const struct {
    OperationEvent event;
    const char* phrase;
  } cases[] = {{OperationEvent::Tu, "TU_QRZ.wav"},
               {OperationEvent::B4, "BEFORE.wav"},
               {OperationEvent::Nil, "NO_COPY.wav"}};
  startIn(calling());
  const auto before = machine->currentState();
  int clips = 0;
  // Each round adds two clips, the caller and then the phrase: indexes 0 and 1, then 2 and 3, then
  // 4 and 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phrase);
    s.player.addAudioData(QByteArray(48000, '\1'));  // a caller, one second long
    press(c.event);
    ASSERT_EQ(s.engine->clips().size(), clips + 2);
    EXPECT_TRUE(s.engine->clips()[clips]->cut);
    EXPECT_EQ(s.clip(clips + 1), s.mine(QString::fromLatin1(c.phrase)));
    // Lets the phrase finish, so the next round's caller starts on a silent player and is the clip
    // that gets cut.
    s.playOut();
    clips += 2;
  }
  EXPECT_TRUE(transitions.isEmpty());
  // This compares pointers: the contact must still hold the same state object, not merely an equal
  // one.
  EXPECT_EQ(machine->currentState(), before);
}

TEST_F(OperationEventHandlerTest, CqAndAgainMakeTheStationCallAgainAfterTheirPhrase) {
  startIn(calling());
  press(OperationEvent::Cq);
  ASSERT_EQ(s.engine->clips().size(), 1);
  // CQ is a single clip made of the recorded phrase followed by the operator's own call spelled
  // out.
  EXPECT_EQ(s.clip(0), s.clipOf({VoicePiece::phrase(QStringLiteral("Global"), QStringLiteral("CQ.wav")),
                                 VoicePiece::spelled(QStringLiteral("Global"), QStringLiteral("W1AW"))}));
  press(OperationEvent::Agn);
  EXPECT_EQ(s.clip(1), s.mine(QStringLiteral("AGN.wav")));
  // One transition per command, and both are there although the clips were never played out. These
  // commands do not hold the station back until the end of the phrase as HisCall does.
  ASSERT_EQ(transitions.size(), 2);
  EXPECT_TRUE(sameState(*transitions.back(), *calling()));
}

TEST_F(OperationEventHandlerTest, HisCallWithAnEmptyCallFieldPlaysAndSendsNothing) {
  startIn(askingForExchange());
  press(OperationEvent::HisCall);
  // Ten seconds leave room for a delayed reaction, which would otherwise appear after the checks.
  s.scheduler.advance(10'000);
  EXPECT_TRUE(s.engine->clips().isEmpty());
  EXPECT_TRUE(transitions.isEmpty());
}

TEST_F(OperationEventHandlerTest, HisCallWhileAskedForTheExchangeRepeatsTheCallThenAsksAgain) {
  startIn(askingForExchange());
  typed(QStringLiteral("K1ABC"), QString());
  press(OperationEvent::HisCall);
  ASSERT_EQ(s.engine->clips().size(), 1);
  EXPECT_EQ(s.clip(0), s.mySpelled(QStringLiteral("K1ABC")));
  // The station reacts only once the operator's transmission has been heard.
  EXPECT_TRUE(transitions.isEmpty());
  s.playOut();
  // The small extra step gives the handler time to notice that the player has finished before the
  // transition is counted.
  s.scheduler.advance(100);
  ASSERT_EQ(transitions.size(), 1);
  const auto* asking = stateAs<HeAskForExchange>(transitions[0].get());
  // stateAs gives null for a state of another type, so this has to stop the test before the
  // pointer is used.
  ASSERT_NE(asking, nullptr);
  EXPECT_TRUE(asking->isRetry);
}

TEST_F(OperationEventHandlerTest, HisCallWhileCalledSendsTheCallOnceItHasBeenHeard) {
  startIn(calling());
  // The typed call differs from the station's K1ABC in its last letter, so the station must answer
  // with a correction rather than move on.
  typed(QStringLiteral("K1ABD"), QString());
  press(OperationEvent::HisCall);
  EXPECT_TRUE(transitions.isEmpty());
  s.playOut();
  s.scheduler.advance(100);
  ASSERT_EQ(transitions.size(), 1);
  EXPECT_NE(stateAs<HeRepeatCorrectCallAnswer>(transitions[0].get()), nullptr);
}

TEST_F(OperationEventHandlerTest, EnterWithOnlyTheExchangeDoesNothing) {
  startIn(calling());
  typed(QString(), QStringLiteral("12"));
  press(OperationEvent::Submit);
  EXPECT_TRUE(s.engine->clips().isEmpty());
  EXPECT_TRUE(transitions.isEmpty());
}

TEST_F(OperationEventHandlerTest, EnterByWhatIsTyped) {
  // Nothing typed: the station repeats.
  startIn(calling());
  press(OperationEvent::Submit);
  ASSERT_EQ(transitions.size(), 1);
  EXPECT_NE(stateAs<WaitingSubmitCall>(transitions[0].get()), nullptr);

  // Both fields typed where the station has answered: the contact is logged.
  transitions.clear();
  // A fresh machine is needed because the first half has already moved the contact on, and logging
  // requires a station that has given its exchange.
  startIn(answered());
  typed(QStringLiteral("K1ABC"), QStringLiteral("12"));
  press(OperationEvent::Submit);
  ASSERT_EQ(transitions.size(), 1);
  EXPECT_NE(stateAs<QsoEnd>(transitions[0].get()), nullptr);
  EXPECT_TRUE(s.engine->clips().isEmpty());  // Enter itself says nothing
}

TEST_F(OperationEventHandlerTest, EscapeCutsAllAudioAndSendsNothing) {
  startIn(calling());
  s.player.addAudioData(QByteArray(48000, '\1'));
  // The second clip waits behind the first, so the test covers both the clip being heard and the
  // one still queued.
  s.player.addAudioData(QByteArray(48000, '\2'));
  press(OperationEvent::Cancel);
  EXPECT_TRUE(s.player.isIdle());
  ASSERT_EQ(s.engine->clips().size(), 1);
  EXPECT_TRUE(s.engine->clips()[0]->cut);
  // Five seconds is longer than both clips together. The count staying at one shows that the
  // queued clip was dropped, not just delayed.
  s.scheduler.advance(5'000);
  EXPECT_EQ(s.engine->clips().size(), 1);
  EXPECT_TRUE(transitions.isEmpty());
}

TEST_F(OperationEventHandlerTest, SemicolonInEachState) {
  // No contact is logged in this test, so the serial number is 1 in all the cases.
  const QString myExchange = s.wpx()->buildMyExchange(1);
  // Call and exchange go out as one joined clip, which is why each case adds exactly one to the
  // count.
  const QByteArray report = s.clipOf({VoicePiece::spelled(QStringLiteral("Global"), QStringLiteral("K1ABC")),
                                      VoicePiece::spelled(QStringLiteral("Global"), myExchange)});
  const struct {
    const char* name;
    std::shared_ptr<const SingleCallRunState> state;
    const char* reached;  // type of the state it leads to, or null for none
  } cases[] = {
      {"calling", calling(), "ReportMyExchange"},
      {"answered", answered(), "WaitingSubmitMyExchange"},
      {"asking", askingForExchange(), nullptr},
      {"ended", makeState<QsoEnd>(QStringLiteral("K1ABC"), QStringLiteral("12"),
                                  QStringLiteral("K1ABC"), QStringLiteral("12"), std::nullopt),
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    transitions.clear();
    // The engine keeps the clips of earlier cases, so each case counts from where the last one
    // ended.
    const int clipsBefore = static_cast<int>(s.engine->clips().size());
    startIn(c.state);
    typed(QStringLiteral("K1ABC"), QString());
    press(OperationEvent::HisCallAndMyExchange);
    ASSERT_EQ(s.engine->clips().size(), clipsBefore + 1);
    EXPECT_EQ(s.engine->clips().back()->pcm, report);
    s.playOut();
    // In these states the report is still heard, but the contact must not react even after it has
    // played out.
    if (c.reached == nullptr) {
      EXPECT_TRUE(transitions.isEmpty());
      continue;
    }
    ASSERT_TRUE(reached(1));
    EXPECT_STREQ(transitions[0]->typeName(), c.reached);
    if (const auto* r = stateAs<ReportMyExchange>(transitions[0].get())) {
      // False marks a report sent with this key; Enter leads to the same state with the flag true,
      // as the serial number test shows.
      EXPECT_FALSE(r->isOperateInput);
      EXPECT_EQ(r->audioPlayType.exchange, myExchange);
    } else {
      EXPECT_NE(transitions[0], c.state);  // a new object: the station repeats its exchange
    }
  }
  // With the Call field empty there is nothing to send.
  transitions.clear();
  const auto clipsBefore = s.engine->clips().size();
  startIn(calling());
  typed(QString(), QString());
  press(OperationEvent::HisCallAndMyExchange);
  EXPECT_EQ(s.engine->clips().size(), clipsBefore);
}

TEST_F(OperationEventHandlerTest, TheSerialNumberCountsEveryRowOfThisRunDuplicatesIncluded) {
  startIn(calling());
  // With nothing logged the number is 1: it is the count of this run's rows plus one.
  EXPECT_EQ(waitOrThrow(handler->myExchange()), s.wpx()->buildMyExchange(1));
  logRow(kRunId, QStringLiteral("K1ABC"));
  // The row differs from the first in case and in a trailing space, and it still uses up a number.
  // Three rows in this run give 4; counting the other run's row too would give 5.
  logRow(kRunId, QStringLiteral("k1abc "));  // the same station again
  logRow(kRunId, QStringLiteral("W9XYZ"));
  logRow(QStringLiteral("another-run"), QStringLiteral("JA1AA"));
  const QString fourth = s.wpx()->buildMyExchange(4);
  // Makes sure the built exchange really ends in the serial number, without which the comparison
  // below would say nothing about the count.
  EXPECT_TRUE(fourth.endsWith(u'4'));
  typed(QStringLiteral("K1ABC"), QString());
  press(OperationEvent::Submit);
  ASSERT_TRUE(reached(1));
  const auto* report = stateAs<ReportMyExchange>(transitions[0].get());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->audioPlayType.exchange, fourth);
  EXPECT_TRUE(report->isOperateInput);
}

TEST_F(OperationEventHandlerTest, AfterDisposeACommandPlaysAndSendsNothing) {
  startIn(calling());
  // The fixture's destructor calls dispose again, so a second call has to be harmless.
  handler->dispose();
  // CQ needs no typed text and would otherwise both play and send, so silence here can only come
  // from the dispose.
  press(OperationEvent::Cq);
  EXPECT_TRUE(s.engine->clips().isEmpty());
  EXPECT_TRUE(transitions.isEmpty());
}

}  // namespace
}  // namespace voxpile
