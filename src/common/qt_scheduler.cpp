/*
 * Runs timers on Qt's event loop: each one is a QTimer parented to owner_, plus a control block
 * that the returned handle owns. Firing and cancelling both consult the block's active flag.
 */
#include "common/qt_scheduler.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace voxpile {

void TimerHandle::cancel() {
  if (!control_ || !control_->active) return;
  control_->active = false;
  // Moved out before the call, so the callback stays alive in a local even if the control changes
  // meanwhile.
  if (auto onCancel = std::move(control_->onCancel)) onCancel();
}

Scheduler& Scheduler::system() {
  static QtScheduler instance;
  return instance;
}

QtScheduler::QtScheduler() { clock_.start(); }

QtScheduler::~QtScheduler() = default;

qint64 QtScheduler::now() const { return clock_.elapsed(); }

TimerHandle QtScheduler::singleShot(qint64 ms, std::function<void()> fn) {
  return start(ms, false, std::move(fn));
}

TimerHandle QtScheduler::periodic(qint64 ms, std::function<void()> fn) {
  return start(std::max<qint64>(ms, 1), true, std::move(fn));
}

TimerHandle QtScheduler::start(qint64 ms, bool repeat, std::function<void()> fn) {
  auto control = std::make_shared<detail::TimerControl>();
  auto* timer = new QTimer(&owner_);
  timer->setSingleShot(!repeat);
  timer->setTimerType(Qt::PreciseTimer);
  // QTimer::start takes an int, so longer waits are cut to 2147483647 ms, about 24.8 days, and
  // negative ones become 0.
  const qint64 clamped = std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max());
  QPointer<QTimer> guard(timer);
  control->onCancel = [guard] {
    if (guard) {
      guard->stop();
      guard->deleteLater();
    }
  };
  // Held weakly because the handle is the control's owner: once the handle is dropped, lock()
  // gives null and fn still runs.
  std::weak_ptr<detail::TimerControl> weak = control;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, weak, fn = std::move(fn)] {
    auto alive = weak.lock();
    if (alive && !alive->active) return;
    if (!repeat) {
      if (alive) {
        alive->active = false;
        alive->onCancel = nullptr;
      }
      // Deletion is deferred because the timer is still emitting the signal that runs this lambda,
      // which holds fn.
      timer->deleteLater();
    }
    fn();
  });
  timer->start(static_cast<int>(clamped));
  return TimerHandle(std::move(control));
}

}  // namespace voxpile
