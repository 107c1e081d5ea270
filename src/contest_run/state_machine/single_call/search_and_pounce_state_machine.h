#pragma once

#include <memory>

#include "contest_run/state_machine/single_call/single_call_state_machine.h"

namespace voxpile {

// The contact logic of search-and-pounce practice: the simulated station calls CQ, the operator
// answers with the operator's callsign, copies the station's exchange and sends the operator's.
// Pouncing does not check the typed callsign; the contact is judged when it is logged.
std::unique_ptr<SingleCallStateMachine> initSearchAndPounceRunStateMachine(
    std::shared_ptr<const SpListeningCq> initialState, SingleCallTransitionListener listener);

// Declares the search-and-pounce machine's states and transitions on a builder.
void declareSearchAndPounceStates(SingleCallStateMachine::Builder& builder);

}  // namespace voxpile
