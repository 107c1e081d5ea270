#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "contest_run/state_machine/single_call/audio_play_type.h"

namespace voxpile {

// The states of both contact machines (run and search-and-pounce). Every state knows the calling
// station's true callsign and the exchange it sends. States are immutable: they are held as
// std::shared_ptr<const ...>; a transition makes a new state or hands back the very same object.
class SingleCallRunState {
 public:
  virtual ~SingleCallRunState() = default;
  // The state's type name, as written in the transition log line.
  virtual const char* typeName() const = 0;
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
  bool operator==(const SpListeningCq&) const = default;
};

// Search and pounce: the station came back with its exchange; the operator has to copy it.
class SpWaitingHisExchange final : public SingleCallRunState {
 public:
  SpWaitingHisExchange(QString call, QString exchange)
      : SingleCallRunState(std::move(call), std::move(exchange)) {}
  const char* typeName() const override { return "SpWaitingHisExchange"; }
  bool operator==(const SpWaitingHisExchange&) const = default;
};

// Search and pounce: the operator sent the exchange; the contact is logged.
class SpQsoEnd final : public SingleCallRunState {
 public:
  SpQsoEnd(QString call, QString exchange, QString myExchange)
      : SingleCallRunState(std::move(call), std::move(exchange)),
        myExchange(std::move(myExchange)) {}
  const char* typeName() const override { return "SpQsoEnd"; }
  bool operator==(const SpQsoEnd&) const = default;

  const QString myExchange;
};

template <typename StateT, typename... Args>
std::shared_ptr<const SingleCallRunState> makeState(Args&&... args) {
  return std::make_shared<const StateT>(std::forward<Args>(args)...);
}

}  // namespace voxpile
