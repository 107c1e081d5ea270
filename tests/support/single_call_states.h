#pragma once

// Helpers for tests of the contact machines: value comparison of states, a state seen as one kind
// of the closed set, and machines started in any state of their table.

#include <memory>
#include <type_traits>
#include <variant>

#include "contest_run/state_machine/single_call/run_state_machine.h"
#include "contest_run/state_machine/single_call/search_and_pounce_state_machine.h"

namespace voxpile {

// True when both states are of the same kind with equal fields.
inline bool sameState(const SingleCallRunState& a, const SingleCallRunState& b) {
  return std::visit(
      [](auto x, auto y) {
        if constexpr (std::is_same_v<decltype(x), decltype(y)>) {
          return x.get() == y.get();
        } else {
          return false;
        }
      },
      a.ref(), b.ref());
}

// The state as a StateT, or null when it is another kind (or no state). StateT must be one of the
// closed set.
template <typename StateT>
const StateT* stateAs(const SingleCallRunState* state) {
  if (state == nullptr) return nullptr;
  const SingleCallRunStateRef ref = state->ref();
  const auto* alternative = std::get_if<std::reference_wrapper<const StateT>>(&ref);
  return alternative != nullptr ? &alternative->get() : nullptr;
}

// The same, sharing the ownership of `state`.
template <typename StateT>
std::shared_ptr<const StateT> stateAs(const std::shared_ptr<const SingleCallRunState>& state) {
  const StateT* kind = stateAs<StateT>(state.get());
  return kind != nullptr ? std::shared_ptr<const StateT>(state, kind) : nullptr;
}

inline std::unique_ptr<SingleCallStateMachine> machineIn(
    std::shared_ptr<const SingleCallRunState> state,
    void (*declare)(SingleCallStateMachine::Builder&), SingleCallTransitionListener listener) {
  return SingleCallStateMachine::create([&](SingleCallStateMachine::Builder& b) {
    b.initialState(std::move(state));
    declare(b);
    addLoggingListener(b, std::move(listener));
  });
}

// The run machine's table, started in the given state.
inline std::unique_ptr<SingleCallStateMachine> runMachineIn(
    std::shared_ptr<const SingleCallRunState> state, SingleCallTransitionListener listener = {}) {
  return machineIn(std::move(state), &declareSingleCallRunStates, std::move(listener));
}

// The search-and-pounce machine's table, started in the given state.
inline std::unique_ptr<SingleCallStateMachine> searchAndPounceMachineIn(
    std::shared_ptr<const SingleCallRunState> state, SingleCallTransitionListener listener = {}) {
  return machineIn(std::move(state), &declareSearchAndPounceStates, std::move(listener));
}

}  // namespace voxpile
