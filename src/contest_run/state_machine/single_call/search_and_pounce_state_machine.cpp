/*
 * Walks a practice contact from hearing a CQ, through answering it, to the logged end, with one
 * state for each step. The station's true callsign and exchange pass along unchanged, and nothing
 * the operator sends is judged here. NextCall is accepted in every state, so a station can be
 * abandoned halfway.
 */
#include "contest_run/state_machine/single_call/search_and_pounce_state_machine.h"

namespace voxpile {
namespace {

template <typename T>
using Ptr = std::shared_ptr<const T>;

// Every search-and-pounce state moves on to the next CQ-ing station on NextCall.
template <typename StateT>
void onNextCallListen(SingleCallDefinition<StateT>& d) {
  // The old state is ignored and the event's pile-up list is not used. The template keyword is
  // required because the type of d depends on StateT.
  d.template on<NextCall>([](const Ptr<StateT>&, const Ptr<NextCall>& e) {
    return transitionTo(makeState<SpListeningCq>(e->call, e->exchange));
  });
}

template <typename StateT>
void onRetryStay(SingleCallDefinition<StateT>& d) {
  // Returns the same object, so a listener comparing pointers sees no change of state.
  d.template on<Retry>([](const Ptr<StateT>& s, const Ptr<Retry>&) { return transitionTo(s); });
}

}  // namespace

void declareSearchAndPounceStates(SingleCallStateMachine::Builder& b) {
  b.state<SpListeningCq>([](SingleCallDefinition<SpListeningCq>& d) {
    d.on<SpPounce>([](const Ptr<SpListeningCq>& s, const Ptr<SpPounce>&) {
      return transitionTo(makeState<SpWaitingHisExchange>(s->call, s->exchange));
    });
    onRetryStay(d);
    onNextCallListen(d);
  });
  b.state<SpWaitingHisExchange>([](SingleCallDefinition<SpWaitingHisExchange>& d) {
    d.on<SpSubmitHisExchange>(
        [](const Ptr<SpWaitingHisExchange>& s, const Ptr<SpSubmitHisExchange>& e) {
          // Keeps the operator's exchange beside the station's true one, without comparing them.
          return transitionTo(makeState<SpQsoEnd>(s->call, s->exchange, e->myExchange));
        });
    onRetryStay(d);
    onNextCallListen(d);
  });
  // Retry is left out here, so a finished contact can only move on to the next station.
  b.state<SpQsoEnd>([](SingleCallDefinition<SpQsoEnd>& d) { onNextCallListen(d); });
}

std::unique_ptr<SingleCallStateMachine> initSearchAndPounceRunStateMachine(
    std::shared_ptr<const SpListeningCq> initialState, SingleCallTransitionListener listener) {
  return SingleCallStateMachine::create([&](SingleCallStateMachine::Builder& b) {
    b.initialState(std::move(initialState));
    declareSearchAndPounceStates(b);
    addLoggingListener(b, std::move(listener));
  });
}

}  // namespace voxpile
