// The operator's keyboard as commands: every key press and release of the application in, the
// session's commands out.
#pragma once

#include <QObject>
#include <QSet>
#include <QtGlobal>

#include "contest_run/function_keys.h"
#include "contest_run/operation_event.h"

class QKeyEvent;

namespace voxpile {

// Turns key presses into commands. A bound function key sends its command (one at a time: while one
// is down, further function keys send nothing until one is released); Enter, Escape, the semicolon
// and the space bar send theirs only when pressed alone, so Shift+Enter sends nothing.
//
// install() puts an event filter on the application, so the handler sees every key press and release
// whatever widget has the focus; remove() takes it off. The filter never consumes a key: it also
// reaches the focused entry field. Auto-repeats are ignored.
//
// The two signals are emitted on a later turn of the event loop than the key event, in order, to
// every listener connected at that time.
class KeyEventHandler : public QObject {
  Q_OBJECT

 public:
  explicit KeyEventHandler(FunctionKeyMap functionKeys, QObject* parent = nullptr);
  ~KeyEventHandler() override;

  // Starts and stops seeing the application's keys. Both are safe to call more than once.
  void install();
  void remove();

  const FunctionKeyMap& functionKeys() const { return functionKeys_; }

 signals:
  void operationEventStream(voxpile::OperationEvent event);
  void inputAreaEventStream(voxpile::InputAreaEvent event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Handles one key press or release; anything else (auto-repeats included) is ignored. Always
  // answers false: the key is never consumed.
  bool onKeyEvent(const QKeyEvent& event);
  void handlePress(int key);
  void emitOperationEvent(OperationEvent event);
  void emitInputAreaEvent(InputAreaEvent event);
  // True when this key event is one already seen on its way through the widget tree (a key event
  // is offered to the window, then to the focus widget and its parents, all as the same object).
  bool isSameDeliveryAsLast(const QKeyEvent& event);

  const FunctionKeyMap functionKeys_;
  bool functionKeyLatched_ = false;
  QSet<int> heldKeys_;
  bool installed_ = false;

  struct SeenEvent {
    const QKeyEvent* address = nullptr;
    int type = 0;
    int key = 0;
    quint64 timestamp = 0;
  };
  SeenEvent lastSeen_;
};

}  // namespace voxpile
