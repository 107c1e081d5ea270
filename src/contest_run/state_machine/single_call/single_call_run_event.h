#pragma once

#include <QString>
#include <QStringList>
#include <concepts>
#include <memory>
#include <type_traits>

namespace voxpile {

// The events of both contact machines. Events are immutable: they are held as
// std::shared_ptr<const ...> and never changed after construction.
class SingleCallRunEvent {
 public:
  virtual ~SingleCallRunEvent() = default;
  // The event's type name, as written in the transition log line.
  virtual const char* typeName() const = 0;
  // Compares only what every member of the family has; each concrete type compares all its fields.
  bool operator==(const SingleCallRunEvent&) const = default;

 protected:
  SingleCallRunEvent() = default;
  SingleCallRunEvent(const SingleCallRunEvent&) = default;
};

// The next station calls (sent after a contact has been logged).
class NextCall final : public SingleCallRunEvent {
 public:
  NextCall(QString call, QString exchange, QStringList pileupCallsigns = {})
      : call(std::move(call)), exchange(std::move(exchange)),
        pileupCallsigns(std::move(pileupCallsigns)) {}
  const char* typeName() const override { return "NextCall"; }
  bool operator==(const NextCall&) const = default;

  const QString call;
  const QString exchange;
  const QStringList pileupCallsigns;
};

// The operator sent a callsign alone.
class SubmitCall final : public SingleCallRunEvent {
 public:
  explicit SubmitCall(QString call) : call(std::move(call)) {}
  const char* typeName() const override { return "SubmitCall"; }
  bool operator==(const SubmitCall&) const = default;

  const QString call;
};

// The operator sent a callsign together with the operator's own exchange. isOperateInput is true
// when it came from the submit key, false from the his-call-and-my-exchange key.
class SubmitCallAndHisExchange final : public SingleCallRunEvent {
 public:
  SubmitCallAndHisExchange(QString call, QString myExchange, bool isOperateInput)
      : call(std::move(call)), myExchange(std::move(myExchange)), isOperateInput(isOperateInput) {}
  const char* typeName() const override { return "SubmitCallAndHisExchange"; }
  bool operator==(const SubmitCallAndHisExchange&) const = default;

  const QString call;
  const QString myExchange;
  const bool isOperateInput;
};

// The operator sent the operator's exchange (exchange key).
class SubmitHisExchange final : public SingleCallRunEvent {
 public:
  const char* typeName() const override { return "SubmitHisExchange"; }
  bool operator==(const SubmitHisExchange&) const = default;
};

// The operator logged the contact: the Exchange field and the Call field as they stand.
class SubmitMyExchange final : public SingleCallRunEvent {
 public:
  SubmitMyExchange(QString exchange, QString call)
      : exchange(std::move(exchange)), call(std::move(call)) {}
  const char* typeName() const override { return "SubmitMyExchange"; }
  bool operator==(const SubmitMyExchange&) const = default;

  const QString exchange;
  const QString call;
};

// Ask the station to send again (keys, or the retry timer).
class Retry final : public SingleCallRunEvent {
 public:
  const char* typeName() const override { return "Retry"; }
  bool operator==(const Retry&) const = default;
};

// The operator's report was good enough: the station answers with its exchange.
class ReceiveExchange final : public SingleCallRunEvent {
 public:
  const char* typeName() const override { return "ReceiveExchange"; }
  bool operator==(const ReceiveExchange&) const = default;
};

// The operator's report carried a callsign too far from the station's: it calls again.
class CallsignInvalid final : public SingleCallRunEvent {
 public:
  const char* typeName() const override { return "CallsignInvalid"; }
  bool operator==(const CallsignInvalid&) const = default;
};

// Search and pounce: the operator answered the CQ-ing station.
class SpPounce final : public SingleCallRunEvent {
 public:
  const char* typeName() const override { return "SpPounce"; }
  bool operator==(const SpPounce&) const = default;
};

// Search and pounce: the operator sent the operator's exchange for the contact.
class SpSubmitHisExchange final : public SingleCallRunEvent {
 public:
  explicit SpSubmitHisExchange(QString myExchange) : myExchange(std::move(myExchange)) {}
  const char* typeName() const override { return "SpSubmitHisExchange"; }
  bool operator==(const SpSubmitHisExchange&) const = default;

  const QString myExchange;
};

// Whether `event` is an EventT; no event (the first state of a contact has none) is none of them.
template <typename EventT>
  requires std::derived_from<EventT, SingleCallRunEvent> && std::is_final_v<EventT>
bool isEvent(const std::shared_ptr<const SingleCallRunEvent>& event) {
  return dynamic_cast<const EventT*>(event.get()) != nullptr;
}

template <typename EventT, typename... Args>
std::shared_ptr<const SingleCallRunEvent> makeEvent(Args&&... args) {
  return std::make_shared<const EventT>(std::forward<Args>(args)...);
}

}  // namespace voxpile
