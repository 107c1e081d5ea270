/*
 * Turns bindable actions and session commands into the texts used for settings, key captions and
 * logs. An action reaches its caption through the command of the same index, while its setting id
 * and default key come from AppSettings. Command names work both ways: the reverse lookup searches
 * the forward one, so the two cannot disagree.
 */
#include "contest_run/operation_event.h"

#include "settings/app_settings.h"

namespace voxpile {

QString operationActionId(OperationAction action) {
  // The enum value is the list index, so the ids must stay in enum order: Tu is 2 and takes the
  // third id.
  return AppSettings::keyBindingActionIds().at(static_cast<int>(action));
}

QString operationActionLabel(OperationAction action) {
  return operationEventLabel(operationEventFor(action));
}

QString operationActionDefaultKey(OperationAction action) {
  return AppSettings::defaultKeyBinding(operationActionId(action));
}

QString operationEventLabel(OperationEvent event) {
  switch (event) {
    case OperationEvent::Cq:
      return QStringLiteral("CQ");
    case OperationEvent::Exch:
      return QStringLiteral("EXCH");
    case OperationEvent::Tu:
      return QStringLiteral("TU");
    case OperationEvent::MyCall:
      return QStringLiteral("<my>");
    case OperationEvent::HisCall:
      return QStringLiteral("<his>");
    case OperationEvent::B4:
      return QStringLiteral("B4");
    case OperationEvent::Agn:
      return QStringLiteral("AGN");
    case OperationEvent::Nil:
      return QStringLiteral("NIL");
    case OperationEvent::Submit:
    case OperationEvent::Cancel:
    case OperationEvent::HisCallAndMyExchange:
      break;
  }
  return {};
}

const char* operationEventName(OperationEvent event) {
  switch (event) {
    case OperationEvent::Cq:
      return "cq";
    case OperationEvent::Exch:
      return "exch";
    case OperationEvent::Tu:
      return "tu";
    case OperationEvent::MyCall:
      return "myCall";
    case OperationEvent::HisCall:
      return "hisCall";
    case OperationEvent::B4:
      return "b4";
    case OperationEvent::Agn:
      return "agn";
    case OperationEvent::Nil:
      return "nil";
    case OperationEvent::Submit:
      return "submit";
    case OperationEvent::Cancel:
      return "cancel";
    case OperationEvent::HisCallAndMyExchange:
      return "hisCallAndMyExchange";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "unknown";
}

std::optional<OperationEvent> operationEventFromName(QStringView name) {
  // The bound names the last enumerator, so a command placed after it would not be found. The
  // match is exact: "tu" gives Tu, "TU" gives nothing.
  for (int i = 0; i <= static_cast<int>(OperationEvent::HisCallAndMyExchange); ++i) {
    const auto event = static_cast<OperationEvent>(i);
    if (name == QLatin1String(operationEventName(event))) return event;
  }
  return std::nullopt;
}

}  // namespace voxpile
