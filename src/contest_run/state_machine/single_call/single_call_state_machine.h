#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "contest_run/state_machine/single_call/single_call_run_event.h"
#include "contest_run/state_machine/single_call/single_call_run_state.h"
#include "state_machine/state_machine.h"

namespace voxpile {

using SingleCallStateMachine = StateMachine<SingleCallRunState, SingleCallRunEvent>;
using SingleCallTransition = Transition<SingleCallRunState, SingleCallRunEvent>;
using SingleCallTransitionValid = TransitionValid<SingleCallRunState, SingleCallRunEvent>;
using SingleCallTransitionListener = std::function<void(const SingleCallTransition&)>;

template <typename StateT>
using SingleCallDefinition = EventTransitionDefinition<SingleCallRunState, SingleCallRunEvent, StateT>;

// Ends a transition function of a contact machine with its target state.
inline TransitionDefinition<SingleCallRunState> transitionTo(
    std::shared_ptr<const SingleCallRunState> state) {
  return TransitionDefinition<SingleCallRunState>{std::move(state)};
}

// The line both contact machines log for every transition:
// "onTransition: from=<state> to=<state or null> event=<event>".
QString describeTransition(const SingleCallTransition& transition);

// Registers the listener both contact machines install: logs describeTransition at info level under
// "contest.state", then hands the transition to the session's listener.
void addLoggingListener(SingleCallStateMachine::Builder& builder,
                        SingleCallTransitionListener listener);

}  // namespace voxpile
