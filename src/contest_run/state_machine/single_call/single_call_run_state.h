#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/overloaded.h"
#include "contest_run/state_machine/single_call/audio_play_type.h"

namespace voxpile {

class WaitingSubmitCall;
class HeAskForExchange;
class HeRepeatCorrectCallAnswer;
class ReportMyExchange;
class WaitingSubmitMyExchange;
class QsoEnd;
class SpListeningCq;
class SpWaitingHisExchange;
class SpQsoEnd;

// The closed set of contact states, one alternative per state. Code that decides by the kind of
// state goes through visitState, so a state added here fails to compile wherever it is not handled.
using SingleCallRunStateRef =
    std::variant<std::reference_wrapper<const WaitingSubmitCall>,
                 std::reference_wrapper<const HeAskForExchange>,
                 std::reference_wrapper<const HeRepeatCorrectCallAnswer>,
                 std::reference_wrapper<const ReportMyExchange>,
                 std::reference_wrapper<const WaitingSubmitMyExchange>,
                 std::reference_wrapper<const QsoEnd>, std::reference_wrapper<const SpListeningCq>,
                 std::reference_wrapper<const SpWaitingHisExchange>,
                 std::reference_wrapper<const SpQsoEnd>>;

// The states of both contact machines (run and search-and-pounce). Every state knows the calling
// station's true callsign and the exchange it sends. States are immutable: they are held as
// std::shared_ptr<const ...>; a transition makes a new state or hands back the very same object.
class SingleCallRunState {
 public:
  virtual ~SingleCallRunState() = default;
  // The state's type name, as written in the transition log line.
  virtual const char* typeName() const = 0;
  // This state as its alternative of the closed set.
  virtual SingleCallRunStateRef ref() const = 0;
  // Compares only what every member of the family has; each concrete type compares all its fields.
  bool operator==(const SingleCallRunState&) const = default;

  const QString call;
  const QString exchange;

 protected:
  SingleCallRunState(QString call, QString exchange)
      : call(std::move(call)), exchange(std::move(exchange)) {}
  SingleCallRunState(const SingleCallRunState&) = default;
};

// A station, or a pile-up, is calling; the operator has to send the callsign.
class WaitingSubmitCall final : public SingleCallRunState {
 public:
  WaitingSubmitCall(QString call, QString exchange, QStringList pileupCallsigns = {});
  const char* typeName() const override { return "WaitingSubmitCall"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const WaitingSubmitCall&) const = default;

  const QStringList pileupCallsigns;
  // A PlayCall of the station alone with fewer than two pile-up callsigns, else a PlayPileup.
  const AudioPlayType audioPlayType;
};

// The operator sent exactly the right callsign alone; the station asks for the exchange.
class HeAskForExchange final : public SingleCallRunState {
 public:
  HeAskForExchange(QString call, QString exchange, QString submittedCall, bool isRetry)
      : SingleCallRunState(std::move(call), std::move(exchange)),
        submittedCall(std::move(submittedCall)), isRetry(isRetry) {}
  const char* typeName() const override { return "HeAskForExchange"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const HeAskForExchange&) const = default;

  const QString submittedCall;
  const bool isRetry;
};

// The operator sent a callsign close to the station's; the station repeats its callsign.
class HeRepeatCorrectCallAnswer final : public SingleCallRunState {
 public:
  HeRepeatCorrectCallAnswer(QString call, QString exchange, QString submittedCall,
                            QStringList pileupCallsigns)
      : SingleCallRunState(std::move(call), std::move(exchange)),
        submittedCall(std::move(submittedCall)), pileupCallsigns(std::move(pileupCallsigns)) {}
  const char* typeName() const override { return "HeRepeatCorrectCallAnswer"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const HeRepeatCorrectCallAnswer&) const = default;

  const QString submittedCall;
  const QStringList pileupCallsigns;
};

// The operator's transmission of the callsign with the operator's exchange is being played.
class ReportMyExchange final : public SingleCallRunState {
 public:
  ReportMyExchange(QString call, QString exchange, QString submittedCall,
                   PlayCallExchange audioPlayType, bool isOperateInput)
      : SingleCallRunState(std::move(call), std::move(exchange)),
        submittedCall(std::move(submittedCall)), audioPlayType(std::move(audioPlayType)),
        isOperateInput(isOperateInput) {}
  const char* typeName() const override { return "ReportMyExchange"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const ReportMyExchange&) const = default;

  const QString submittedCall;
  const PlayCallExchange audioPlayType;  // the operator's own transmission
  const bool isOperateInput;
};

// The station has answered with its exchange; the operator has to log it.
class WaitingSubmitMyExchange final : public SingleCallRunState {
 public:
  WaitingSubmitMyExchange(QString call, QString exchange, QString submittedCall,
                          AudioPlayType audioPlayType, bool isOperateInput)
      : SingleCallRunState(std::move(call), std::move(exchange)),
        submittedCall(std::move(submittedCall)), audioPlayType(std::move(audioPlayType)),
        isOperateInput(isOperateInput) {}
  const char* typeName() const override { return "WaitingSubmitMyExchange"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const WaitingSubmitMyExchange&) const = default;

  const QString submittedCall;
  const AudioPlayType audioPlayType;  // what the station answers
  const bool isOperateInput;
};

// The operator logged the contact.
class QsoEnd final : public SingleCallRunState {
 public:
  QsoEnd(QString call, QString exchange, QString submittedCall, QString submittedExchange,
         std::optional<QString> correctedCall)
      : SingleCallRunState(std::move(call), std::move(exchange)),
        submittedCall(std::move(submittedCall)), submittedExchange(std::move(submittedExchange)),
        correctedCall(std::move(correctedCall)) {}
  const char* typeName() const override { return "QsoEnd"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const QsoEnd&) const = default;

  const QString submittedCall;
  const QString submittedExchange;
  // The callsign the operator corrected to while logging, if any.
  const std::optional<QString> correctedCall;
};

// Search and pounce: the station calls CQ; the operator listens and may answer.
class SpListeningCq final : public SingleCallRunState {
 public:
  SpListeningCq(QString call, QString exchange)
      : SingleCallRunState(std::move(call), std::move(exchange)) {}
  const char* typeName() const override { return "SpListeningCq"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const SpListeningCq&) const = default;
};

// Search and pounce: the station came back with its exchange; the operator has to copy it.
class SpWaitingHisExchange final : public SingleCallRunState {
 public:
  SpWaitingHisExchange(QString call, QString exchange)
      : SingleCallRunState(std::move(call), std::move(exchange)) {}
  const char* typeName() const override { return "SpWaitingHisExchange"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const SpWaitingHisExchange&) const = default;
};

// Search and pounce: the operator sent the exchange; the contact is logged.
class SpQsoEnd final : public SingleCallRunState {
 public:
  SpQsoEnd(QString call, QString exchange, QString myExchange)
      : SingleCallRunState(std::move(call), std::move(exchange)),
        myExchange(std::move(myExchange)) {}
  const char* typeName() const override { return "SpQsoEnd"; }
  SingleCallRunStateRef ref() const override { return std::cref(*this); }
  bool operator==(const SpQsoEnd&) const = default;

  const QString myExchange;
};

namespace detail {
// Fails to compile, naming the state, unless exactly one of the visitor's handlers takes State.
template <typename Visitor, typename State>
constexpr bool handlesState() {
  constexpr bool kHandled = std::is_invocable_v<const Visitor&, const State&>;
  static_assert(kHandled, "visitState needs exactly one handler for every contact state (see State)");
  return kHandled;
}

template <typename Visitor, typename Ref>
struct HandlesEveryState;
template <typename Visitor, typename... States>
struct HandlesEveryState<Visitor, std::variant<std::reference_wrapper<const States>...>>
    : std::bool_constant<(handlesState<Visitor, States>() && ...)> {};
}  // namespace detail

// Calls the one handler that takes the kind of `state` (as `const WaitingSubmitCall&`, ...) and
// returns what it returns. Every state needs exactly one handler; a handler may take several named
// states as `const OneOf<A, B> auto&`. A generic `const auto&` handler would hide a state added
// later, so dispatchers name every state.
template <typename... Handlers>
decltype(auto) visitState(const SingleCallRunState& state, Handlers&&... handlers) {
  const Overloaded visitor{std::forward<Handlers>(handlers)...};
  if constexpr (detail::HandlesEveryState<decltype(visitor), SingleCallRunStateRef>::value) {
    return std::visit([&visitor](auto ref) -> decltype(auto) { return visitor(ref.get()); },
                      state.ref());
  }
}

template <typename StateT, typename... Args>
std::shared_ptr<const SingleCallRunState> makeState(Args&&... args) {
  return std::make_shared<const StateT>(std::forward<Args>(args)...);
}

}  // namespace voxpile
