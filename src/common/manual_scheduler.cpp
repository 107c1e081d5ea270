/*
 * Keeps virtual time as a number and timers in a map ordered by due time, then sequence, so the
 * first entry is the next to fire. Scheduling inserts an entry; advance takes entries out, moves
 * the clock to each due time, calls the function and settles. An entry shares a control block with
 * its handle, through which cancel() erases it.
 */
#include "common/manual_scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace voxpile {
namespace {

// Counts events delivered to objects of the main thread while the loop is drained.
class EventCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Real timer events are not counted: a repeating zero-interval QTimer could otherwise keep
    // drainEvents going to its last round.
    if (event->type() != QEvent::Timer) ++count;
    return QObject::eventFilter(watched, event);
  }
  int count = 0;
};

}  // namespace

ManualScheduler::ManualScheduler() : alive_(std::make_shared<bool>(true)) {}

ManualScheduler::~ManualScheduler() {
  *alive_ = false;
  // Handles may outlive the scheduler; with the control inactive, a later cancel() returns before
  // touching timers_.
  for (auto& [key, entry] : timers_) entry.control->active = false;
}

TimerHandle ManualScheduler::singleShot(qint64 ms, std::function<void()> fn) {
  return schedule(now_ + std::max<qint64>(ms, 0), 0, std::move(fn));
}

TimerHandle ManualScheduler::periodic(qint64 ms, std::function<void()> fn) {
  const qint64 period = std::max<qint64>(ms, 1);
  return schedule(now_ + period, period, std::move(fn));
}

TimerHandle ManualScheduler::schedule(qint64 due, qint64 period, std::function<void()> fn) {
  auto control = std::make_shared<detail::TimerControl>();
  insert(due, Entry{period, std::move(fn), control});
  return TimerHandle(control);
}

void ManualScheduler::insert(qint64 due, Entry entry) {
  const Key key{due, sequence_++};
  std::weak_ptr<bool> alive = alive_;
  // The callback erases by key, and a periodic timer gets a new key at each insertion, so onCancel
  // must be replaced each time too.
  entry.control->onCancel = [this, alive, key] {
    if (auto a = alive.lock(); a && *a) timers_.erase(key);
  };
  timers_.emplace(key, std::move(entry));
}

void ManualScheduler::advance(qint64 ms) {
  const auto settle = [this] {
    if (settle_) {
      settle_();
    } else {
      drainEvents();
    }
  };
  const qint64 target = now_ + std::max<qint64>(ms, 0);
  settle();
  while (!timers_.empty() && timers_.begin()->first.first <= target) {
    auto node = timers_.extract(timers_.begin());
    now_ = std::max(now_, node.key().first);
    Entry entry = std::move(node.mapped());
    // A copy, since the entry may go back into the map and be erased by fn itself while fn runs.
    auto fn = entry.fn;
    if (entry.period > 0) {
      // Reinserted before fn runs, so fn can cancel its own timer. From time 0 with period 100,
      // advance(250) fires at 100 and 200 and leaves the next at 300.
      insert(now_ + entry.period, std::move(entry));
    } else {
      entry.control->active = false;
      entry.control->onCancel = nullptr;
    }
    fn();
    settle();
  }
  now_ = target;
  settle();
}

int ManualScheduler::drainEvents() {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return 0;
  EventCounter counter;
  app->installEventFilter(&counter);
  int delivered = 0;
  // Each round delivers what was posted before it; stop once a round delivers nothing.
  for (int round = 0; round < 64; ++round) {
    counter.count = 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    delivered += counter.count;
    if (counter.count == 0) break;
  }
  app->removeEventFilter(&counter);
  return delivered;
}

}  // namespace voxpile
