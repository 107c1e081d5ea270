/*
 * Maps what the operator said to a contact command, consulting the contact's state where the same
 * words can stand for different keys. It also gives spoken commands their own stored names, and
 * remembers which contact events came from the voice without keeping those events alive.
 */
#include "contest_run/spoken_command.h"

#include "contest_run/state_machine/single_call/single_call_run_state.h"

namespace voxpile {

namespace {

constexpr QStringView kSpokenPrefix = u"spoken:";

// Empty while the report is already going out, after the contact has ended and while listening to
// a CQ: a spoken report then triggers no command.
std::optional<OperationEvent> exchangeCommand(const SingleCallRunState& state) {
  return visitState(
      state,
      [](const OneOf<WaitingSubmitCall, HeRepeatCorrectCallAnswer, SpWaitingHisExchange> auto&)
          -> std::optional<OperationEvent> { return OperationEvent::Submit; },
      [](const HeAskForExchange&) -> std::optional<OperationEvent> { return OperationEvent::Exch; },
      [](const WaitingSubmitMyExchange&) -> std::optional<OperationEvent> {
        return OperationEvent::HisCallAndMyExchange;
      },
      [](const OneOf<ReportMyExchange, QsoEnd, SpListeningCq, SpQsoEnd> auto&)
          -> std::optional<OperationEvent> { return std::nullopt; });
}

std::optional<OperationEvent> thanksCommand(const SingleCallRunState& state, bool exchangeTyped) {
  const bool logs = visitState(
      state, [](const OneOf<WaitingSubmitMyExchange, SpWaitingHisExchange> auto&) { return true; },
      [](const OneOf<WaitingSubmitCall, HeAskForExchange, HeRepeatCorrectCallAnswer,
                     ReportMyExchange, QsoEnd, SpListeningCq, SpQsoEnd> auto&) { return false; });
  // Both conditions are needed: in WaitingSubmitMyExchange a typed exchange gives Submit and a
  // missing one Tu, while in HeAskForExchange even a typed exchange gives Tu.
  return logs && exchangeTyped ? OperationEvent::Submit : OperationEvent::Tu;
}

bool isListeningToCq(const SingleCallRunState& state) {
  return visitState(
      state, [](const SpListeningCq&) { return true; },
      [](const OneOf<WaitingSubmitCall, HeAskForExchange, HeRepeatCorrectCallAnswer,
                     ReportMyExchange, WaitingSubmitMyExchange, QsoEnd, SpWaitingHisExchange,
                     SpQsoEnd> auto&) { return false; });
}

}  // namespace

SpokenCommand spokenCommand(const SpokenContact& contact, const SingleCallRunState& state,
                            bool exchangeTyped) {
  // The callsign is carried over whatever the intent, so it can reach the Call field even when no
  // command follows.
  SpokenCommand command{contact.callsign, std::nullopt};
  switch (contact.intent) {
    case SpokenIntent::None:
      break;
    case SpokenIntent::Cq:
      command.event = OperationEvent::Cq;
      break;
    case SpokenIntent::Again:
      command.event = OperationEvent::Agn;
      break;
    case SpokenIntent::MyCall:
      command.event = isListeningToCq(state) ? OperationEvent::Submit : OperationEvent::MyCall;
      break;
    case SpokenIntent::HisCall:
      // Pouncing, the running station's call is answered with the own call.
      if (isListeningToCq(state)) {
        // Another station's callsign leaves the command empty here, so nothing is sent.
        if (contact.ownCallsign) command.event = OperationEvent::Submit;
      } else {
        command.event = OperationEvent::HisCall;
      }
      break;
    case SpokenIntent::Exchange:
      command.event = exchangeCommand(state);
      break;
    case SpokenIntent::Tu:
      command.event = thanksCommand(state, exchangeTyped);
      break;
  }
  return command;
}

QString spokenKeyName(OperationEvent event) {
  return kSpokenPrefix.toString() + QLatin1String(operationEventName(event));
}

std::optional<OperationEvent> spokenKeyFromName(QStringView name) {
  if (!name.startsWith(kSpokenPrefix)) return std::nullopt;
  // "spoken:agn" is looked up as "agn"; a plain "agn" was turned away above, which keeps typed and
  // spoken keys distinct.
  return operationEventFromName(name.mid(kSpokenPrefix.size()));
}

void SpokenEvents::add(const std::shared_ptr<const SingleCallRunEvent>& event) {
  // Dropping expired entries on each add keeps the list from growing over a long session.
  std::erase_if(events_, [](const auto& kept) { return kept.expired(); });
  events_.push_back(event);
}

bool SpokenEvents::contains(const std::shared_ptr<const SingleCallRunEvent>& event) const {
  // The first state of a contact has no event, and a null pointer must not match an empty entry.
  if (!event) return false;
  for (const auto& kept : events_) {
    // Neither owner ordering before the other means both share one control block. The kept weak
    // pointer holds that block, so a new event cannot be mistaken for an expired one.
    if (!kept.owner_before(event) && !event.owner_before(kept)) return true;
  }
  return false;
}

}  // namespace voxpile
