// Which function key sends which command: read from the key-binding settings at session start.
#pragma once

#include <QList>
#include <Qt>
#include <optional>

#include "contest_run/operation_event.h"

namespace voxpile {

class AppSettings;

// An ordered map from a function key (F1 to F8) to the command it sends. Keys keep the position of
// their first binding; binding a key again replaces its command in place.
class FunctionKeyMap {
 public:
  struct Binding {
    Qt::Key key;
    OperationEvent event;
    friend bool operator==(const Binding&, const Binding&) = default;
  };

  FunctionKeyMap() = default;
  FunctionKeyMap(std::initializer_list<Binding> bindings);

  void bind(Qt::Key key, OperationEvent event);
  // The command bound to `key`, or none.
  std::optional<OperationEvent> find(int key) const;
  bool contains(int key) const { return find(key).has_value(); }
  bool isEmpty() const { return bindings_.isEmpty(); }
  const QList<Binding>& bindings() const { return bindings_; }

  friend bool operator==(const FunctionKeyMap&, const FunctionKeyMap&) = default;

 private:
  QList<Binding> bindings_;
};

// F1 cq, F2 exch, F3 tu, F4 myCall, F5 hisCall, F6 b4, F7 agn, F8 nil, in that order.
FunctionKeyMap defaultFunctionKeysMap();

// The function key a binding names: exactly "F1" to "F8" (case-sensitive); anything else is none.
std::optional<Qt::Key> logicalFunctionKey(const QString& keyName);

// The bindings of the eight actions, in action order. An action whose stored key is not F1 to F8 has
// no key; when two actions share a key the later one wins. With no usable binding at all, the
// default map.
FunctionKeyMap functionKeysFromSettings(const AppSettings& settings);

}  // namespace voxpile
