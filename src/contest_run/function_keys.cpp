/*
 * Builds the table from function keys to commands and looks commands up in it.
 * functionKeysFromSettings parses each action's stored key name with logicalFunctionKey, binds
 * those that parse, and falls back on the default map when none does.
 */
#include "contest_run/function_keys.h"

#include "settings/app_settings.h"

namespace voxpile {

FunctionKeyMap::FunctionKeyMap(std::initializer_list<Binding> bindings) {
  for (const Binding& binding : bindings) bind(binding.key, binding.event);
}

void FunctionKeyMap::bind(Qt::Key key, OperationEvent event) {
  for (Binding& binding : bindings_) {
    if (binding.key == key) {
      binding.event = event;
      return;
    }
  }
  bindings_.append({key, event});
}

std::optional<OperationEvent> FunctionKeyMap::find(int key) const {
  for (const Binding& binding : bindings_) {
    if (binding.key == key) return binding.event;
  }
  return std::nullopt;
}

FunctionKeyMap defaultFunctionKeysMap() {
  FunctionKeyMap map;
  for (OperationAction action : kOperationActions) {
    // Qt numbers the function keys consecutively, so Tu at index 2 gets Qt::Key_F1 + 2, which is
    // F3. Reordering OperationAction would move the default keys.
    map.bind(static_cast<Qt::Key>(Qt::Key_F1 + static_cast<int>(action)),
             operationEventFor(action));
  }
  return map;
}

std::optional<Qt::Key> logicalFunctionKey(const QString& keyName) {
  // The length check makes both at() calls valid and also turns away names such as F10.
  if (keyName.size() != 2 || keyName.at(0) != QLatin1Char('F')) return std::nullopt;
  const char16_t digit = keyName.at(1).unicode();
  if (digit < u'1' || digit > u'8') return std::nullopt;
  return static_cast<Qt::Key>(Qt::Key_F1 + (digit - u'1'));
}

FunctionKeyMap functionKeysFromSettings(const AppSettings& settings) {
  FunctionKeyMap map;
  for (OperationAction action : kOperationActions) {
    if (std::optional<Qt::Key> key = logicalFunctionKey(settings.keyBinding(operationActionId(action)))) {
      map.bind(*key, operationEventFor(action));
    }
  }
  return map.isEmpty() ? defaultFunctionKeysMap() : map;
}

}  // namespace voxpile
