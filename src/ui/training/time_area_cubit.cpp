/*
 * Turns the timer's ticks into state changes.
 */
#include "ui/training/time_area_cubit.h"

#include "contest_run/contest_timer.h"

namespace voxpile {

TimeAreaCubit::TimeAreaCubit(ContestTimer& timer, QObject* parent) : QObject(parent) {
  connect(&timer, &ContestTimer::elapseTime, this, [this](qint64 seconds) {
    // A tick that repeats the current second causes no repaint or new accessible name.
    if (seconds == seconds_) return;
    seconds_ = seconds;
    emit changed(seconds_);
  });
}

}  // namespace voxpile
