#pragma once

// Helpers for tests of the contact machines: value comparison of states, and machines started in
// any state of their table.

#include <typeinfo>

#include "contest_run/state_machine/single_call/run_state_machine.h"
#include "contest_run/state_machine/single_call/search_and_pounce_state_machine.h"

namespace voxpile {

namespace detail {
template <typename T, typename... Rest>
bool sameStateAs(const SingleCallRunState& a, const SingleCallRunState& b) {
  if (const auto* x = dynamic_cast<const T*>(&a)) {
    const auto* y = dynamic_cast<const T*>(&b);
    return y != nullptr && *x == *y;
  }
  if constexpr (sizeof...(Rest) > 0) {
    return sameStateAs<Rest...>(a, b);
  } else {
    return false;
  }
}
}  // namespace detail

// True when both states are of the same type with equal fields.
inline bool sameState(const SingleCallRunState& a, const SingleCallRunState& b) {
  if (typeid(a) != typeid(b)) return false;
  return detail::sameStateAs<WaitingSubmitCall, HeAskForExchange, HeRepeatCorrectCallAnswer,
                             ReportMyExchange, WaitingSubmitMyExchange, QsoEnd, SpListeningCq,
                             SpWaitingHisExchange, SpQsoEnd>(a, b);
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
