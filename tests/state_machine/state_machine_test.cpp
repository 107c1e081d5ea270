/*
 * Checks a state machine that picks its transition by the exact run-time types of the current
 * state and the event. Most tests share the table built by declare(), in which Idle and Busy
 * alternate and carry a counter, while the others declare small tables of their own. States and
 * events are shared const objects, so comparing pointers tells whether the machine handed out the
 * same object or a new one. Some listeners call back into the machine, which pins down when the
 * state changes relative to the notifications.
 */
#include "state_machine/state_machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voxpile {
namespace {

struct State {
  // The virtual destructor makes State polymorphic. Without it, typeid(*next) on a State pointer
  // would name State and not Idle or Busy.
  virtual ~State() = default;
  explicit State(int v = 0) : value(v) {}
  int value;
};
struct Idle : State {
  using State::State;
};
struct Busy : State {
  using State::State;
};
struct Special : Idle {  // derived from a declared state type, but a type of its own
  using Idle::Idle;
};

struct Event {
  virtual ~Event() = default;
};
struct Start : Event {};
struct Stop : Event {};
struct Ping : Event {};
// A LoudStart is also a Start, yet the invalid-events test expects Idle's entry for Start not to
// match it.
struct LoudStart : Start {};

using Machine = StateMachine<State, Event>;
using T = Transition<State, Event>;
template <typename S>
using Def = EventTransitionDefinition<State, Event, S>;

// Returns the event as a pointer to the base type, so its concrete type has to be found at run
// time.
template <typename E>
std::shared_ptr<const Event> ev() {
  return std::make_shared<const E>();
}

// Idle --Start--> Busy(value+1), Busy --Stop--> Idle, Busy --Ping--> the same Busy object.
void declare(Machine::Builder& b) {
  b.state<Idle>([](Def<Idle>& d) {
    d.on<Start>([](const std::shared_ptr<const Idle>& s, const std::shared_ptr<const Start>&) {
      // Start adds one and Stop keeps the value, so Idle 0 becomes Busy 1 and then Idle 1. The
      // nested-transition test reads its steps from these numbers.
      return Def<Idle>::transitionTo(std::make_shared<const Busy>(s->value + 1));
    });
  });
  b.state<Busy>([](Def<Busy>& d) {
    d.on<Stop>([](const std::shared_ptr<const Busy>& s, const std::shared_ptr<const Stop>&) {
      return Def<Busy>::transitionTo(std::make_shared<const Idle>(s->value));
    });
    d.on<Ping>([](const std::shared_ptr<const Busy>& s, const std::shared_ptr<const Ping>&) {
      // Hands back the very pointer it was given; a copy with the same value would fail the
      // self-transition test.
      return Def<Busy>::transitionTo(s);
    });
  });
}

// With a null `seen` no listener is registered, so the listener count starts at zero. Otherwise
// the listener keeps the raw pointer, and the vector must outlive the machine's notifications.
std::unique_ptr<Machine> makeMachine(std::vector<std::string>* seen = nullptr,
                                     std::shared_ptr<const State> initial = nullptr) {
  return Machine::create([&](Machine::Builder& b) {
    b.initialState(initial ? initial : std::make_shared<const Idle>(0));
    declare(b);
    if (seen != nullptr) {
      b.onTransition([seen](const T& t) { seen->push_back(t.asValid() ? "valid" : "invalid"); });
    }
  });
}

TEST(StateMachineTest, BuildingWithoutInitialStateFails) {
  // The message is checked as well as the throw, which EXPECT_THROW alone would not do.
  try {
    Machine::create([](Machine::Builder& b) { declare(b); });
    FAIL() << "expected an exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "No initial state specified");
  }
}

// Replacement is tested for the initial state, for a state's whole table and for one event within
// a table. The Busy values 1, 2 and 3 show which declaration was used.
TEST(StateMachineTest, LaterDeclarationsReplaceEarlierOnes) {
  auto machine = Machine::create([](Machine::Builder& b) {
    b.initialState(std::make_shared<const Idle>(0));
    b.initialState(std::make_shared<const Idle>(10));  // the later initial state wins
    b.state<Idle>([](Def<Idle>& d) {
      d.on<Start>([](const auto&, const auto&) {
        return Def<Idle>::transitionTo(std::make_shared<const Busy>(1));
      });
    });
    b.state<Idle>([](Def<Idle>& d) {  // replaces the whole table: Start is no longer known
      d.on<Stop>([](const auto&, const auto&) {
        return Def<Idle>::transitionTo(std::make_shared<const Busy>(2));
      });
      d.on<Stop>([](const auto&, const auto&) {
        return Def<Idle>::transitionTo(std::make_shared<const Busy>(3));
      });
    });
  });
  EXPECT_EQ(machine->currentState()->value, 10);
  EXPECT_EQ(machine->transition(ev<Start>()), nullptr);
  auto next = machine->transition(ev<Stop>());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->value, 3);
  EXPECT_EQ(typeid(*next), typeid(Busy));
}

TEST(StateMachineTest, InvalidEventsLeaveTheStateAndTellListeners) {
  struct Case {
    const char* name;
    std::shared_ptr<const State> initial;
    std::shared_ptr<const Event> event;
  };
  const std::vector<Case> cases = {
      {"undeclared event", std::make_shared<const Idle>(0), ev<Stop>()},
      {"derived event type", std::make_shared<const Idle>(0), ev<LoudStart>()},
      {"undeclared state type", std::make_shared<const Special>(0), ev<Start>()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointers are kept only to be compared with null; nothing dereferences them after the
    // callback.
    std::vector<const T*> received;
    std::shared_ptr<const State> from;
    auto machine = Machine::create([&](Machine::Builder& b) {
      b.initialState(c.initial);
      declare(b);
      b.onTransition([&](const T& t) {
        received.push_back(t.asValid());
        from = t.fromState();
        EXPECT_EQ(t.event(), c.event);
      });
    });
    EXPECT_EQ(machine->transition(c.event), nullptr);
    EXPECT_EQ(machine->currentState(), c.initial);
    // An assertion that ends the test, because received[0] must not be read from an empty vector.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], nullptr);  // no to-state
    EXPECT_EQ(from, c.initial);
  }
}

TEST(StateMachineTest, SelfTransitionHandsOutTheSameObject) {
  auto machine = makeMachine();
  auto busy = machine->transition(ev<Start>());
  std::shared_ptr<const State> from, to;
  // Added after Start, so the listener sees the Ping step alone.
  machine->addListener([&](const T& t) {
    ASSERT_NE(t.asValid(), nullptr);
    from = t.fromState();
    to = t.asValid()->toState();
  });
  auto again = machine->transition(ev<Ping>());
  EXPECT_EQ(again, busy);
  EXPECT_EQ(from, busy);
  EXPECT_EQ(to, busy);
}

TEST(StateMachineTest, ListenersRunInOrderAndSeeTheNewState) {
  std::vector<std::string> calls;
  // Declared before create() because the listeners capture it by reference. It stays null until
  // create() returns, so they may only run after that.
  std::unique_ptr<Machine> machine;
  machine = Machine::create([&](Machine::Builder& b) {
    b.initialState(std::make_shared<const Idle>(0));
    declare(b);
    for (const char* name : {"first", "second"}) {
      // `name` is captured by value since the loop variable is gone by the time the listener runs.
      b.onTransition([&, name](const T& t) {
        calls.push_back(std::string(name) + ":" + typeid(*machine->currentState()).name());
        EXPECT_EQ(machine->currentState(), t.asValid()->toState());
      });
    }
  });
  machine->transition(ev<Start>());
  // The text of typeid names depends on the compiler, so the expected strings are built from
  // typeid too.
  const std::string busy = typeid(Busy).name();
  EXPECT_THAT(calls, ::testing::ElementsAre("first:" + busy, "second:" + busy));
}

TEST(StateMachineTest, DisposedMachineStillMovesButTellsNobody) {
  std::vector<std::string> seen;
  auto machine = makeMachine(&seen);
  machine->dispose();
  EXPECT_NE(machine->transition(ev<Start>()), nullptr);
  EXPECT_EQ(typeid(*machine->currentState()), typeid(Busy));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(machine->listenerCount(), 0u);
}

TEST(StateMachineTest, ChangingListenersWhileNotifyingFailsAtOnce) {
  auto machine = makeMachine();
  bool laterCalled = false;
  // The inner addListener throws during notification, and the error travels out through
  // transition().
  const auto first = machine->addListener([&](const T&) { machine->addListener([](const T&) {}); });
  machine->addListener([&](const T&) { laterCalled = true; });
  EXPECT_THROW(machine->transition(ev<Start>()), ConcurrentModificationError);
  EXPECT_EQ(typeid(*machine->currentState()), typeid(Busy));  // the step took effect
  EXPECT_FALSE(laterCalled);                                   // later listeners were skipped

  // Has to go before the next transition, or it would try to add a listener again and make that
  // step throw.
  machine->removeListener(first);  // outside notification, changes are fine
  machine->addListener([&](const T& t) {
    if (t.asValid()) {
      // The error is caught inside the listener, so the notification carries on and transition()
      // returns normally.
      EXPECT_THROW(machine->dispose(), ConcurrentModificationError);
    }
  });
  machine->addListener([&](const T&) {
    EXPECT_THROW(machine->removeListener(0), ConcurrentModificationError);
  });
  EXPECT_NE(machine->transition(ev<Stop>()), nullptr);
  // Two listeners, less the removed one, plus two new ones make three; the refused dispose()
  // cleared none.
  EXPECT_EQ(machine->listenerCount(), 3u);
}

TEST(StateMachineTest, ThrowingTransitionFunctionLeavesTheState) {
  auto machine = Machine::create([](Machine::Builder& b) {
    b.initialState(std::make_shared<const Idle>(0));
    b.state<Idle>([](Def<Idle>& d) {
      // The return type is spelled out because a body that only throws would be deduced as void.
      d.on<Start>([](const auto&, const auto&) -> TransitionDefinition<State> {
        throw std::runtime_error("boom");
      });
    });
  });
  const auto before = machine->currentState();
  EXPECT_THROW(machine->transition(ev<Start>()), std::runtime_error);
  EXPECT_EQ(machine->currentState(), before);
}

TEST(StateMachineTest, NestedTransitionNotifiesBeforeTheOuterStepGoesOn) {
  std::vector<std::string> log;
  std::unique_ptr<Machine> machine;
  machine = Machine::create([&](Machine::Builder& b) {
    b.initialState(std::make_shared<const Idle>(0));
    declare(b);
    b.onTransition([&](const T& t) {
      log.push_back("A:" + std::to_string(t.fromState()->value) + "->" +
                    typeid(*t.asValid()->toState()).name());
      // The check ends the recursion: the nested step leads to Idle, so A does not fire Stop
      // again.
      if (typeid(*t.asValid()->toState()) == typeid(Busy)) machine->transition(ev<Stop>());
    });
    // For the outer step B still receives a transition to Busy, although the nested Stop has
    // already moved the machine to Idle.
    b.onTransition([&](const T& t) {
      log.push_back(std::string("B:") + typeid(*t.asValid()->toState()).name());
    });
  });
  machine->transition(ev<Start>());
  const std::string busy = typeid(Busy).name(), idle = typeid(Idle).name();
  EXPECT_THAT(log, ::testing::ElementsAre("A:0->" + busy, "A:1->" + idle, "B:" + idle,
                                          "B:" + busy));
  EXPECT_EQ(typeid(*machine->currentState()), typeid(Idle));
}

}  // namespace
}  // namespace voxpile
