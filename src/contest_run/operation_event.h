// The operator's command vocabulary: the eight commands that can be bound to function keys, every
// command the running session understands, and the one command that concerns only the entry fields.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace voxpile {

// The bindable commands, in key-binding order (their position is their index).
enum class OperationAction { Cq, Exchange, Tu, MyCall, HisCall, Before, Again, NoCopy };

inline constexpr std::array<OperationAction, 8> kOperationActions{
    OperationAction::Cq,      OperationAction::Exchange, OperationAction::Tu,
    OperationAction::MyCall,  OperationAction::HisCall,  OperationAction::Before,
    OperationAction::Again,   OperationAction::NoCopy,
};

// The id that names the action's binding setting ("setting_key_binding_" + id): "cq", "exchange",
// "tu", "my-call", "his-call", "before", "again", "no-copy".
QString operationActionId(OperationAction action);
// The caption in the key bindings dialog: "CQ", "EXCH", "TU", "<my>", "<his>", "B4", "AGN", "NIL".
QString operationActionLabel(OperationAction action);
// The key used when no binding is stored: "F1" for cq through "F8" for no-copy.
QString operationActionDefaultKey(OperationAction action);

// Every command of the session, in this order; the first eight match the actions one to one.
enum class OperationEvent {
  Cq,
  Exch,
  Tu,
  MyCall,
  HisCall,
  B4,
  Agn,
  Nil,
  Submit,                // Enter alone
  Cancel,                // Escape alone
  HisCallAndMyExchange,  // the semicolon key alone
};

// What the on-screen function keys show after the key name: the action's caption for the eight
// bindable commands, empty for submit, cancel and his-call-and-my-exchange.
QString operationEventLabel(OperationEvent event);
// The command an action produces (action index n gives command index n).
constexpr OperationEvent operationEventFor(OperationAction action) {
  return static_cast<OperationEvent>(static_cast<int>(action));
}
// For logs: "cq", "exch", "tu", "myCall", "hisCall", "b4", "agn", "nil", "submit", "cancel",
// "hisCallAndMyExchange".
const char* operationEventName(OperationEvent event);
// The command of a name operationEventName gives; none for any other text.
std::optional<OperationEvent> operationEventFromName(QStringView name);

// The space bar alone: switch between the Call and Exchange fields.
enum class InputAreaEvent { SwitchCallsignAndExchange };

}  // namespace voxpile
