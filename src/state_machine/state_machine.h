#pragma once

// A small synchronous finite-state machine, generic over a family of immutable states and a family
// of immutable events (both polymorphic base classes). Transitions are looked up by the exact
// run-time type of the current state and of the event: a derived type never matches an entry made
// for its base.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace voxpile {

// Adding or removing listeners while a machine is notifying them.
class ConcurrentModificationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <typename S, typename E>
class TransitionValid;

// What a listener receives. A plain Transition means the event had no transition in the state the
// machine was in; a TransitionValid also carries the state the machine moved to.
template <typename S, typename E>
class Transition {
 public:
  Transition(std::shared_ptr<const S> fromState, std::shared_ptr<const E> event)
      : fromState_(std::move(fromState)), event_(std::move(event)) {}
  virtual ~Transition() = default;

  const std::shared_ptr<const S>& fromState() const { return fromState_; }
  const std::shared_ptr<const E>& event() const { return event_; }
  // The valid form of this transition, or nullptr when the event was not accepted.
  virtual const TransitionValid<S, E>* asValid() const { return nullptr; }

 private:
  std::shared_ptr<const S> fromState_;
  std::shared_ptr<const E> event_;
};

template <typename S, typename E>
class TransitionValid final : public Transition<S, E> {
 public:
  TransitionValid(std::shared_ptr<const S> fromState, std::shared_ptr<const E> event,
                  std::shared_ptr<const S> toState)
      : Transition<S, E>(std::move(fromState), std::move(event)), toState_(std::move(toState)) {}

  const std::shared_ptr<const S>& toState() const { return toState_; }
  const TransitionValid* asValid() const override { return this; }

 private:
  std::shared_ptr<const S> toState_;
};

// The target of one transition, as returned by a transition function.
template <typename S>
struct TransitionDefinition {
  std::shared_ptr<const S> toState;
};

namespace detail {
template <typename S, typename E>
using TransitionFunction = std::function<TransitionDefinition<S>(const std::shared_ptr<const S>&,
                                                                 const std::shared_ptr<const E>&)>;
template <typename S, typename E>
using EventTable = std::unordered_map<std::type_index, TransitionFunction<S, E>>;
template <typename S, typename E>
using StateDefinitions = std::unordered_map<std::type_index, EventTable<S, E>>;
}  // namespace detail

// One state's event table while that state is being declared.
template <typename S, typename E, typename StateT>
class EventTransitionDefinition {
 public:
  explicit EventTransitionDefinition(detail::EventTable<S, E>& table) : table_(table) {}

  // Declares what event type EventT does in this state; a later declaration for the same event
  // type replaces an earlier one. fn(const std::shared_ptr<const StateT>&,
  // const std::shared_ptr<const EventT>&) returns a TransitionDefinition<S>.
  template <typename EventT, typename Fn>
  void on(Fn fn) {
    static_assert(std::is_base_of_v<E, EventT>, "EventT must belong to the event family");
    table_[std::type_index(typeid(EventT))] =
        [fn = std::move(fn)](const std::shared_ptr<const S>& state,
                             const std::shared_ptr<const E>& event) -> TransitionDefinition<S> {
      // The table is keyed by exact run-time types, so these casts cannot be wrong.
      return fn(std::static_pointer_cast<const StateT>(state),
                std::static_pointer_cast<const EventT>(event));
    };
  }

  // Transition functions end with this. It needs nothing of the definition, so transition
  // functions may call it without keeping the definition alive.
  static TransitionDefinition<S> transitionTo(std::shared_ptr<const S> state) {
    return TransitionDefinition<S>{std::move(state)};
  }

 private:
  detail::EventTable<S, E>& table_;
};

template <typename S, typename E>
class StateMachine {
 public:
  using Listener = std::function<void(const Transition<S, E>&)>;
  using ListenerId = std::uint64_t;

  class Builder;

  // Makes a builder, lets define() declare the machine, and builds it.
  template <typename Define>
  static std::unique_ptr<StateMachine> create(Define&& define) {
    Builder builder;
    define(builder);
    return builder.build();
  }

  const std::shared_ptr<const S>& currentState() const { return current_; }

  // Feeds one event. Returns the new current state, or nullptr when the current state has no
  // transition for this event (listeners are told of the invalid transition; nothing changes).
  std::shared_ptr<const S> transition(const std::shared_ptr<const E>& event) {
    const auto* fn = find(event);
    if (fn == nullptr) {
      notify(Transition<S, E>(current_, event));
      return nullptr;
    }
    TransitionDefinition<S> target = (*fn)(current_, event);
    std::shared_ptr<const S> from = std::exchange(current_, std::move(target.toState));
    notify(TransitionValid<S, E>(std::move(from), event, current_));
    return current_;
  }

  ListenerId addListener(Listener listener) {
    checkNotNotifying("add a listener");
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    return nextListenerId_++;
  }

  void removeListener(ListenerId id) {
    checkNotNotifying("remove a listener");
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }

  // Drops every listener. The machine still moves on later events but tells nobody.
  void dispose() {
    checkNotNotifying("dispose");
    listeners_.clear();
  }

  std::size_t listenerCount() const { return listeners_.size(); }

 private:
  using Definitions = detail::StateDefinitions<S, E>;

  StateMachine(std::shared_ptr<const S> initial, Definitions definitions,
               std::vector<std::pair<ListenerId, Listener>> listeners)
      : current_(std::move(initial)),
        definitions_(std::move(definitions)),
        listeners_(std::move(listeners)),
        nextListenerId_(listeners_.size()) {}

  const detail::TransitionFunction<S, E>* find(const std::shared_ptr<const E>& event) const {
    const auto table = definitions_.find(std::type_index(typeid(*current_)));
    if (table == definitions_.end()) return nullptr;
    const auto fn = table->second.find(std::type_index(typeid(*event)));
    return fn == table->second.end() ? nullptr : &fn->second;
  }

  void notify(const Transition<S, E>& transition) {
    struct Depth {
      int& value;
      explicit Depth(int& v) : value(v) { ++value; }
      ~Depth() { --value; }
    } depth(notifying_);
    // Index loop: a listener may feed a nested event, which notifies this same list again.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(transition);
  }

  void checkNotNotifying(const char* what) const {
    if (notifying_ > 0) {
      throw ConcurrentModificationError(std::string("StateMachine: cannot ") + what +
                                        " while listeners are being notified");
    }
  }

  std::shared_ptr<const S> current_;
  Definitions definitions_;
  std::vector<std::pair<ListenerId, Listener>> listeners_;
  ListenerId nextListenerId_ = 0;
  int notifying_ = 0;
};

template <typename S, typename E>
class StateMachine<S, E>::Builder {
 public:
  // Sets the initial state; a later call replaces an earlier one.
  void initialState(std::shared_ptr<const S> state) { initial_ = std::move(state); }

  // Declares the state type StateT: declare(EventTransitionDefinition<S, E, StateT>&) registers
  // its events. Declaring a state type again replaces the earlier declaration.
  template <typename StateT, typename Declare>
  void state(Declare&& declare) {
    static_assert(std::is_base_of_v<S, StateT>, "StateT must belong to the state family");
    detail::EventTable<S, E> table;
    EventTransitionDefinition<S, E, StateT> definition(table);
    declare(definition);
    definitions_[std::type_index(typeid(StateT))] = std::move(table);
  }

  void onTransition(Listener listener) {
    listeners_.emplace_back(static_cast<ListenerId>(listeners_.size()), std::move(listener));
  }


 private:
  friend class StateMachine;

  std::unique_ptr<StateMachine> build() {
    if (!initial_) throw std::logic_error("No initial state specified");
    return std::unique_ptr<StateMachine>(
        new StateMachine(std::move(initial_), std::move(definitions_), std::move(listeners_)));
  }

  std::shared_ptr<const S> initial_;
  Definitions definitions_;
  std::vector<std::pair<ListenerId, Listener>> listeners_;
};

}  // namespace voxpile
