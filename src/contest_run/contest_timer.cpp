/*
 * Counts scheduler ticks to decide when a session is over, and separately reads the scheduler's
 * clock for sessionTimeMs().
 */
#include "contest_run/contest_timer.h"

#include <QMetaObject>

namespace voxpile {

namespace {
constexpr qint64 kTickMs = 1000;
}  // namespace

ContestTimer::ContestTimer(Scheduler& scheduler, OnFinished onFinished, QObject* parent)
    : QObject(parent), scheduler_(scheduler), onFinished_(std::move(onFinished)) {}

ContestTimer::~ContestTimer() { ticking_.cancel(); }

void ContestTimer::start(qint64 minutes) {
  ticking_.cancel();
  elapsedSeconds_ = 0;
  lengthSeconds_ = minutes * 60;
  startedAtMs_ = scheduler_.now();
  stoppedAtMs_.reset();
  const quint64 generation = ++generation_;
  ticking_ = scheduler_.periodic(kTickMs, [this, generation] { tick(generation); });
}

void ContestTimer::stop() {
  // Only the first stop sets the time; stopping again, or before any start, leaves the stored
  // value alone.
  if (!stoppedAtMs_) stoppedAtMs_ = scheduler_.now() - startedAtMs_;
  ++generation_;
  ticking_.cancel();
}

qint64 ContestTimer::sessionTimeMs() const {
  return stoppedAtMs_ ? *stoppedAtMs_ : scheduler_.now() - startedAtMs_;
}

void ContestTimer::tick(quint64 generation) {
  if (generation != generation_) return;
  ++elapsedSeconds_;
  const qint64 elapsed = elapsedSeconds_;
  QMetaObject::invokeMethod(
      this, [this, elapsed] { emit elapseTime(elapsed); }, Qt::QueuedConnection);
  // With 2 minutes the length is 120, so the callback first runs on tick 120; a length of 0
  // finishes on the first tick.
  if (elapsedSeconds_ >= lengthSeconds_ && onFinished_) onFinished_();
}

}  // namespace voxpile
