/*
 * Watches the application's key events through an event filter and queues a signal for those that
 * stand for a command. eventFilter drops repeated deliveries of one event, onKeyEvent keeps the
 * set of held keys and the function-key latch, and handlePress picks the command.
 */
#include "contest_run/key_event_handler.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace voxpile {

KeyEventHandler::KeyEventHandler(FunctionKeyMap functionKeys, QObject* parent)
    : QObject(parent), functionKeys_(std::move(functionKeys)) {}

KeyEventHandler::~KeyEventHandler() { remove(); }

void KeyEventHandler::install() {
  if (installed_) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  app->installEventFilter(this);
  installed_ = true;
}

void KeyEventHandler::remove() {
  if (!installed_) return;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  installed_ = false;
}

bool KeyEventHandler::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    if (!isSameDeliveryAsLast(keyEvent)) onKeyEvent(keyEvent);
  }
  return QObject::eventFilter(watched, event);
}

bool KeyEventHandler::isSameDeliveryAsLast(const QKeyEvent& event) {
  const SeenEvent seen{&event, int(event.type()), event.key(), event.timestamp()};
  // The address alone is not enough, because a later event may be created at the same place in
  // memory.
  const bool same = seen.address == lastSeen_.address && seen.type == lastSeen_.type &&
                    seen.key == lastSeen_.key && seen.timestamp == lastSeen_.timestamp;
  lastSeen_ = seen;
  return same;
}

bool KeyEventHandler::onKeyEvent(const QKeyEvent& event) {
  if (event.isAutoRepeat()) return false;
  const int key = event.key();
  if (event.type() == QEvent::KeyPress) {
    // The key joins the set before handlePress runs, so a key pressed alone gives a size of 1.
    // Enter pressed with Shift held gives 2 and sends nothing.
    heldKeys_.insert(key);
    handlePress(key);
  } else if (event.type() == QEvent::KeyRelease) {
    heldKeys_.remove(key);
    // Releasing one bound key opens the latch even if another is still down: hold F1, press and
    // release F2, and the next function key sends again.
    if (functionKeys_.contains(key)) functionKeyLatched_ = false;
  }
  return false;
}

void KeyEventHandler::handlePress(int key) {
  if (std::optional<OperationEvent> command = functionKeys_.find(key)) {
    if (!functionKeyLatched_) {
      functionKeyLatched_ = true;
      emitOperationEvent(*command);
    }
  }
  if (heldKeys_.size() != 1) return;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      emitOperationEvent(OperationEvent::Submit);
      break;
    case Qt::Key_Escape:
      emitOperationEvent(OperationEvent::Cancel);
      break;
    case Qt::Key_Semicolon:
      emitOperationEvent(OperationEvent::HisCallAndMyExchange);
      break;
    case Qt::Key_Space:
      emitInputAreaEvent(InputAreaEvent::SwitchCallsignAndExchange);
      break;
    default:
      break;
  }
}

void KeyEventHandler::emitOperationEvent(OperationEvent event) {
  // With this object as the context, Qt drops the queued call if the handler is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, event] { emit operationEventStream(event); }, Qt::QueuedConnection);
}

void KeyEventHandler::emitInputAreaEvent(InputAreaEvent event) {
  QMetaObject::invokeMethod(
      this, [this, event] { emit inputAreaEventStream(event); }, Qt::QueuedConnection);
}

}  // namespace voxpile
