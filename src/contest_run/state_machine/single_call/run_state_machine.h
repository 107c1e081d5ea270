#pragma once

#include <QString>
#include <memory>

#include "contest_run/state_machine/single_call/single_call_state_machine.h"

namespace voxpile {

// The contact logic of run operating: a station (or a pile-up) calls, the operator sends its
// callsign and the operator's exchange, copies the station's exchange and logs the contact.
// The machine is pure: voicing, timers and logging of contacts happen in the listener's handlers.
std::unique_ptr<SingleCallStateMachine> initSingleCallRunStateMachine(
    std::shared_ptr<const WaitingSubmitCall> initialState, SingleCallTransitionListener listener);

// Declares the run machine's states and transitions on a builder.
void declareSingleCallRunStates(SingleCallStateMachine::Builder& builder);

// Whether a submitted callsign that is not exactly right is still close enough for the station to
// answer by repeating its own callsign: a leading part of it, or within an edit distance of 3.
// Case-sensitive; an empty or exact submission is never a repeat.
bool shouldRepeatCallsign(const QString& correct, const QString& submitted);

// The length of the longer text minus the length of the longest common subsequence of the two.
int calculateMismatch(const QString& a, const QString& b);

}  // namespace voxpile
