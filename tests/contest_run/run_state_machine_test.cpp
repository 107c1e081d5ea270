/*
 * Checks how a contest contact moves between states while the operator answers callers, and the
 * callsign comparison that decides how a near miss is treated. Most tests put a fresh machine
 * straight into a state with runMachineIn, feed it one event and look at the state it returns. A
 * refused event must give null and leave the state alone. The last test takes one machine through
 * a whole contact, so there the order of events matters.
 */
#include "contest_run/state_machine/single_call/run_state_machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/single_call_states.h"

namespace voxpile {
namespace {

using ::testing::ElementsAre;

TEST(CallsignCheckTest, CalculateMismatch) {
  struct Case {
    QString a, b;
    int expected;
  };
  // The count behaves like an edit distance where swapping two neighbours costs one: K1ABC to AB
  // drops three characters, K1ABC to XYZ replaces three and drops two, and DL1ABC to LD1ABC is one
  // swap, not two substitutions.
  const Case cases[] = {
      {"", "K1ABC", 5},     {"K1ABC", "", 5},       {"", "", 0},          {"K1ABC", "K1ABD", 1},
      {"K1ABC", "AB", 3},   {"K1ABC", "XYZ", 5},    {"K1ABC", "K1ABC", 0}, {"K1ABC", "k1abc", 4},
      {"W1AW", "W1AWX", 1}, {"DL1ABC", "LD1ABC", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calculateMismatch(c.a, c.b), c.expected) << c.a.toStdString() << " vs "
                                                         << c.b.toStdString();
  }
}

TEST(CallsignCheckTest, ShouldRepeatCallsign) {
  struct Case {
    QString correct, submitted;
    bool expected;
  };
  // The rows all fit one band, a mismatch of 1 to 3. K1ABCDEFG falls just outside it at 4, while
  // XYZ against W1A needs only three replacements.
  const Case cases[] = {
      {"K1ABC", "", false},      // empty never counts
      {"K1ABC", "K1ABC", false}, // exact is not a repeat
      {"K1ABC", "K1", true},     // leading part
      {"K1ABC", "AB", true},     // mismatch 3
      {"K1ABC", "XYZ", false},   // mismatch 5
      {"K1ABC", "W1ABC", true},  // mismatch 1
      {"K1ABC", "k1abc", false}, // case-sensitive: mismatch 4
      {"K1ABC", "K1ABCDEF", true},  // three extra characters
      {"K1ABC", "K1ABCDEFG", false},
      {"W1A", "XYZ", true},      // short callsigns: anything of 3 or fewer is close
      {"W1A", "Q", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shouldRepeatCallsign(c.correct, c.submitted), c.expected)
        << c.correct.toStdString() << " / " << c.submitted.toStdString();
  }
}

// The constructor picks what is played from the pile-up list: with no entry or a single one it
// plays the one call, with two it plays the pile-up. A list of one must not count as a pile-up.
TEST(RunStateMachineTest, WaitingSubmitCallDerivesItsPlayType) {
  EXPECT_EQ(WaitingSubmitCall("K1ABC", "5NN", {}).audioPlayType,
            AudioPlayType(PlayCall{"K1ABC", false}));
  EXPECT_EQ(WaitingSubmitCall("K1ABC", "5NN", {"K1ABC"}).audioPlayType,
            AudioPlayType(PlayCall{"K1ABC", false}));
  EXPECT_EQ(WaitingSubmitCall("K1ABC", "5NN", {"K1ABC", "DL1XY"}).audioPlayType,
            AudioPlayType(PlayPileup{{"K1ABC", "DL1XY"}}));
}

// Every row of the transition table: a state, an event, and the state the machine must reach.
TEST(RunStateMachineTest, TransitionTable) {
  const QStringList pile{"K1ABC", "DL1XY"};
  const QString c = "K1ABC", x = "599 001";
  const auto waiting = makeState<WaitingSubmitCall>(c, x, pile);
  const auto ask = makeState<HeAskForExchange>(c, x, "K1ABC", false);
  const auto repeat = makeState<HeRepeatCorrectCallAnswer>(c, x, "K1AB", pile);
  // K1ABX is one character off K1ABC, so receiving the exchange leads to a correction. The final
  // true must reappear in the state that follows.
  const auto report = makeState<ReportMyExchange>(c, x, "K1ABX",
                                                  PlayCallExchange{"K1ABX", "59 14", true}, true);
  const auto waitMine = makeState<WaitingSubmitMyExchange>(c, x, "K1ABC", PlayExchange{x, false}, false);
  const auto qsoEnd = makeState<QsoEnd>(c, x, "K1ABC", "599 001", std::nullopt);

  struct Case {
    const char* name;
    std::shared_ptr<const SingleCallRunState> from;
    std::shared_ptr<const SingleCallRunEvent> event;
    std::shared_ptr<const SingleCallRunState> expected;
  };
  // SubmitCall splits three ways by mismatch: 0 asks for the exchange, 1 (K1AB) makes the station
  // repeat, and a distant call (JA1ZZZ) makes the same callers call again. The repeat state
  // carries the pile-up, so a wrong second try can bring it back; the report state does not, hence
  // the single caller after CallsignInvalid. QsoEnd stores a corrected call only when it is
  // neither empty nor equal to the submitted one.
  const std::vector<Case> cases = {
      {"call exact", waiting, makeEvent<SubmitCall>("K1ABC"),
       makeState<HeAskForExchange>(c, x, "K1ABC", false)},
      {"call close", waiting, makeEvent<SubmitCall>("K1AB"),
       makeState<HeRepeatCorrectCallAnswer>(c, x, "K1AB", pile)},
      {"call wrong", waiting, makeEvent<SubmitCall>("JA1ZZZ"),
       makeState<WaitingSubmitCall>(c, x, pile)},
      {"call with my exchange", waiting, makeEvent<SubmitCallAndHisExchange>("K1ABX", "59 14", false),
       makeState<ReportMyExchange>(c, x, "K1ABX", PlayCallExchange{"K1ABX", "59 14", true}, false)},
      {"retry while calling", waiting, makeEvent<Retry>(), makeState<WaitingSubmitCall>(c, x, pile)},
      {"exchange after ask", ask, makeEvent<SubmitHisExchange>(),
       makeState<WaitingSubmitMyExchange>(c, x, "K1ABC", PlayExchange{x, false}, false)},
      {"retry after ask", ask, makeEvent<Retry>(), makeState<HeAskForExchange>(c, x, "K1ABC", true)},
      {"repeat then exact", repeat, makeEvent<SubmitCall>("K1ABC"),
       makeState<HeAskForExchange>(c, x, "K1ABC", false)},
      {"repeat then close", repeat, makeEvent<SubmitCall>("K1"),
       makeState<HeRepeatCorrectCallAnswer>(c, x, "K1", pile)},
      {"repeat then wrong", repeat, makeEvent<SubmitCall>("ZZ9ZZZ"),
       makeState<WaitingSubmitCall>(c, x, pile)},
      {"repeat then report", repeat, makeEvent<SubmitCallAndHisExchange>("K1ABC", "59 14", true),
       makeState<ReportMyExchange>(c, x, "K1ABC", PlayCallExchange{"K1ABC", "59 14", true}, true)},
      {"repeat then exchange", repeat, makeEvent<SubmitHisExchange>(),
       makeState<WaitingSubmitMyExchange>(c, x, "K1AB", PlayExchange{x, false}, false)},
      {"report close: station corrects", report, makeEvent<ReceiveExchange>(),
       makeState<WaitingSubmitMyExchange>(c, x, "K1ABX", PlayCallExchange{c, x, false}, true)},
      {"report invalid: single caller again", report, makeEvent<CallsignInvalid>(),
       makeState<WaitingSubmitCall>(c, x)},
      {"log without correction", waitMine, makeEvent<SubmitMyExchange>("599 001", ""),
       makeState<QsoEnd>(c, x, "K1ABC", "599 001", std::nullopt)},
      {"log with same call", waitMine, makeEvent<SubmitMyExchange>("599 001", "K1ABC"),
       makeState<QsoEnd>(c, x, "K1ABC", "599 001", std::nullopt)},
      {"log with corrected call", waitMine, makeEvent<SubmitMyExchange>("599 001", "K1ABD"),
       makeState<QsoEnd>(c, x, "K1ABC", "599 001", QString("K1ABD"))},
      {"retry while logging", waitMine, makeEvent<Retry>(), waitMine},
      {"next call", qsoEnd, makeEvent<NextCall>("JA1AA", "599 25", QStringList{"JA1AA"}),
       makeState<WaitingSubmitCall>("JA1AA", "599 25", QStringList{"JA1AA"})},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto run = runMachineIn(tc.from);
    auto next = run->transition(tc.event);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(sameState(*next, *tc.expected))
        << next->typeName() << " vs " << tc.expected->typeName();
    // This compares addresses where sameState compared content. It matters most for the retry
    // while logging, whose expected state is the starting object itself.
    EXPECT_NE(next, tc.from) << "a new object is made";
  }
}

TEST(RunStateMachineTest, ReportVerdictPlayTypes) {
  // The station's answer to the operator's report depends on how close the sent callsign was.
  struct Case {
    QString submitted;
    AudioPlayType expected;
  };
  // Mismatch 0 gets the bare exchange, 1 gets the real callsign with it, and 5 gets silence. The
  // flag is false for the station's transmission and true for the operator's report.
  const Case cases[] = {
      {"K1ABC", PlayExchange{"599 7", false}},
      {"K1AB", PlayCallExchange{"K1ABC", "599 7", false}},
      {"XYZ", NoPlay{}},
  };
  for (const auto& c : cases) {
    auto machine = runMachineIn(makeState<ReportMyExchange>(
        "K1ABC", "599 7", c.submitted, PlayCallExchange{c.submitted, "59 1", true}, false));
    auto next = machine->transition(makeEvent<ReceiveExchange>());
    // Even the hopeless XYZ reaches this state on ReceiveExchange; only the play type tells the
    // verdicts apart.
    const auto* mine = stateAs<WaitingSubmitMyExchange>(next.get());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->audioPlayType, c.expected) << c.submitted.toStdString();
  }
}

// Retry in this state returns the very same object, unlike the retry rows of the transition table,
// which demand a new one. It still counts as valid and is reported to the listener.
TEST(RunStateMachineTest, RetryIdentity) {
  const auto repeat = makeState<HeRepeatCorrectCallAnswer>("K1ABC", "1", "K1AB", QStringList{});
  std::shared_ptr<const SingleCallRunState> from, to;
  auto machine = runMachineIn(repeat, [&](const SingleCallTransition& t) {
    from = t.fromState();
    to = t.asValid() ? t.asValid()->toState() : nullptr;
  });
  EXPECT_EQ(machine->transition(makeEvent<Retry>()), repeat);
  EXPECT_EQ(from, repeat);
  EXPECT_EQ(to, repeat);
}

TEST(RunStateMachineTest, InvalidEvents) {
  const QString c = "K1ABC", x = "5";
  struct Case {
    const char* name;
    std::shared_ptr<const SingleCallRunState> state;
    std::shared_ptr<const SingleCallRunEvent> event;
  };
  const auto report = makeState<ReportMyExchange>(c, x, c, PlayCallExchange{c, x, true}, true);
  const auto qsoEnd = makeState<QsoEnd>(c, x, c, x, std::nullopt);
  const auto ask = makeState<HeAskForExchange>(c, x, c, false);
  // NextCall is refused while calling, asking or reporting, so a run contact cannot be skipped
  // halfway. Retry is refused once the report is under way and again after the contact has ended.
  const std::vector<Case> cases = {
      {"retry in report", report, makeEvent<Retry>()},
      {"retry in qso end", qsoEnd, makeEvent<Retry>()},
      {"call in ask", ask, makeEvent<SubmitCall>(c)},
      {"next call while calling", makeState<WaitingSubmitCall>(c, x), makeEvent<NextCall>(c, x)},
      {"next call in ask", ask, makeEvent<NextCall>(c, x)},
      {"next call in report", report, makeEvent<NextCall>(c, x)},
      {"pounce in run", makeState<WaitingSubmitCall>(c, x), makeEvent<SpPounce>()},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    int invalid = 0;
    auto machine = runMachineIn(tc.state, [&](const SingleCallTransition& t) {
      if (!t.asValid()) ++invalid;
    });
    // A refusal is not silent: the caller gets null, the machine keeps the same state object, and
    // the listener is told exactly once.
    EXPECT_EQ(machine->transition(tc.event), nullptr);
    EXPECT_EQ(machine->currentState(), tc.state);
    EXPECT_EQ(invalid, 1);
  }
}

TEST(RunStateMachineTest, WholeContactIsLoggedLineByLine) {
  // Capturing has to start before the first transition, or its line would be missing from the
  // count below.
  LogCapture capture;
  std::vector<QString> arrivals;
  // The starting state is not reported as an arrival, so the first name collected is the state
  // reached by the first event.
  auto machine = initSingleCallRunStateMachine(
      std::make_shared<const WaitingSubmitCall>("K1ABC", "599 12", QStringList{}),
      [&](const SingleCallTransition& t) {
        if (t.asValid()) arrivals.push_back(t.asValid()->toState()->typeName());
      });
  // Each event is judged in the state left by the one before: K1AB is one character short and
  // earns a repeat, then K1ABC moves on.
  machine->transition(makeEvent<SubmitCall>("K1AB"));
  machine->transition(makeEvent<SubmitCall>("K1ABC"));
  machine->transition(makeEvent<SubmitHisExchange>());
  machine->transition(makeEvent<Retry>());
  machine->transition(makeEvent<SubmitMyExchange>("599 12", ""));
  machine->transition(makeEvent<Retry>());  // invalid in QsoEnd
  machine->transition(makeEvent<NextCall>("DL1XY", "599 3"));
  // Seven events give six arrivals. The Retry in QsoEnd is filtered out, while the one during
  // logging shows up as a second WaitingSubmitMyExchange.
  EXPECT_THAT(arrivals, ElementsAre("HeRepeatCorrectCallAnswer", "HeAskForExchange",
                                    "WaitingSubmitMyExchange", "WaitingSubmitMyExchange", "QsoEnd",
                                    "WaitingSubmitCall"));
  QStringList lines;
  for (const auto& line : capture.lines()) {
    if (line.contains(QLatin1String("onTransition"))) lines << line;
  }
  // The refused Retry is logged too, giving one line per event. It is the sixth event, so it sits
  // at index 5 with a null target.
  ASSERT_EQ(lines.size(), 7);
  EXPECT_TRUE(lines[0].contains(
      QLatin1String(" INFO  contest.state msg=\"onTransition: from=WaitingSubmitCall "
                    "to=HeRepeatCorrectCallAnswer event=SubmitCall\"")))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[5].endsWith(
      QLatin1String("msg=\"onTransition: from=QsoEnd to=null event=Retry\"")))
      << lines[5].toStdString();
}

}  // namespace
}  // namespace voxpile
