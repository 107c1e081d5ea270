/*
 * Checks the contact flow when the operator seeks out a station calling CQ: listen, call it, copy
 * its exchange, finish, then listen for another. Single steps are tried on a machine placed
 * straight into a state, and the last test runs a whole contact through the real builder. Refused
 * events must return null and leave the state as it was.
 */
#include "contest_run/state_machine/single_call/search_and_pounce_state_machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/single_call_states.h"

namespace voxpile {
namespace {

TEST(SearchAndPounceStateMachineTest, TransitionTable) {
  const QString c = "OH2XX", x = "599 15";
  const auto listening = makeState<SpListeningCq>(c, x);
  const auto waiting = makeState<SpWaitingHisExchange>(c, x);
  const auto qsoEnd = makeState<SpQsoEnd>(c, x, "59 001");
  const auto next = makeState<SpListeningCq>("VK2AB", "599 30");
  struct Case {
    const char* name;
    std::shared_ptr<const SingleCallRunState> from;
    std::shared_ptr<const SingleCallRunEvent> event;
    std::shared_ptr<const SingleCallRunState> expected;  // nullptr: the very same object
  };
  // NextCall is accepted from all three states, so a station can be given up before the contact is
  // complete. The last row passes two pile-up callsigns, yet the result must match a state built
  // from call and exchange alone.
  const std::vector<Case> cases = {
      {"pounce", listening, makeEvent<SpPounce>(), waiting},
      {"retry while listening", listening, makeEvent<Retry>(), nullptr},
      {"next while listening", listening, makeEvent<NextCall>("VK2AB", "599 30"), next},
      {"send my exchange", waiting, makeEvent<SpSubmitHisExchange>("59 001"), qsoEnd},
      {"retry while copying", waiting, makeEvent<Retry>(), nullptr},
      {"next while copying", waiting, makeEvent<NextCall>("VK2AB", "599 30"), next},
      {"next after the contact", qsoEnd,
       makeEvent<NextCall>("VK2AB", "599 30", QStringList{"VK2AB", "JA1X"}), next},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::shared_ptr<const SingleCallRunState> reportedFrom, reportedTo;
    auto machine = searchAndPounceMachineIn(tc.from, [&](const SingleCallTransition& t) {
      reportedFrom = t.fromState();
      reportedTo = t.asValid() ? t.asValid()->toState() : nullptr;
    });
    auto result = machine->transition(tc.event);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(reportedFrom, tc.from);
    // The listener must receive the very object that the caller gets, also when a retry changes
    // nothing.
    EXPECT_EQ(reportedTo, result);
    // Retry keeps the state object itself, while the other events must produce a new one with the
    // expected content.
    if (tc.expected == nullptr) {
      EXPECT_EQ(result, tc.from);
    } else {
      EXPECT_NE(result, tc.from);
      EXPECT_TRUE(sameState(*result, *tc.expected)) << result->typeName();
    }
  }
}

TEST(SearchAndPounceStateMachineTest, InvalidEvents) {
  const QString c = "OH2XX", x = "599 15";
  struct Case {
    const char* name;
    std::shared_ptr<const SingleCallRunState> state;
    std::shared_ptr<const SingleCallRunEvent> event;
  };
  // Run-mode submissions are refused even where a similar event fits: SpWaitingHisExchange accepts
  // SpSubmitHisExchange but not SubmitCallAndHisExchange. A second pounce fails because the first
  // has already left the listening state.
  const std::vector<Case> cases = {
      {"exchange before pouncing", makeState<SpListeningCq>(c, x),
       makeEvent<SpSubmitHisExchange>("59 1")},
      {"pounce twice", makeState<SpWaitingHisExchange>(c, x), makeEvent<SpPounce>()},
      {"retry after the contact", makeState<SpQsoEnd>(c, x, "59 1"), makeEvent<Retry>()},
      {"run keys have no transition", makeState<SpListeningCq>(c, x), makeEvent<SubmitCall>(c)},
      {"his-call-and-my-exchange", makeState<SpWaitingHisExchange>(c, x),
       makeEvent<SubmitCallAndHisExchange>(c, "59 1", false)},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto machine = searchAndPounceMachineIn(tc.state);
    EXPECT_EQ(machine->transition(tc.event), nullptr);
    EXPECT_EQ(machine->currentState(), tc.state);
  }
}

TEST(SearchAndPounceStateMachineTest, ContactThroughTheRealBuilderLogsEachStep) {
  LogCapture capture;
  QStringList seen;
  // The listener's texts and the captured log are checked side by side, so passing a listener must
  // not replace the logging.
  auto machine = initSearchAndPounceRunStateMachine(
      std::make_shared<const SpListeningCq>("OH2XX", "599 15"),
      [&](const SingleCallTransition& t) { seen << describeTransition(t); });
  machine->transition(makeEvent<SpPounce>());
  machine->transition(makeEvent<Retry>());
  machine->transition(makeEvent<SpSubmitHisExchange>("59 001"));
  machine->transition(makeEvent<NextCall>("VK2AB", "599 30"));
  EXPECT_THAT(seen, ::testing::ElementsAre(
                        "onTransition: from=SpListeningCq to=SpWaitingHisExchange event=SpPounce",
                        "onTransition: from=SpWaitingHisExchange to=SpWaitingHisExchange event=Retry",
                        "onTransition: from=SpWaitingHisExchange to=SpQsoEnd event=SpSubmitHisExchange",
                        "onTransition: from=SpQsoEnd to=SpListeningCq event=NextCall"));
  int logged = 0;
  for (const auto& line : capture.lines()) {
    if (line.contains(QLatin1String("contest.state msg=\"onTransition: "))) ++logged;
  }
  // All four events are valid and each leaves one line, including the Retry that stays in its
  // state.
  EXPECT_EQ(logged, 4);
  EXPECT_EQ(machine->currentState()->call, "VK2AB");
}

}  // namespace
}  // namespace voxpile
