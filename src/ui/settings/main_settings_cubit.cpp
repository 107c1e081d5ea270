/*
 * Mirrors whether a contest is running, starting from the manager's present answer and passing on
 * later values only when they differ.
 */
#include "ui/settings/main_settings_cubit.h"

#include "contest_run/contest_manager.h"

namespace voxpile {

MainSettingsCubit::MainSettingsCubit(ContestManager& manager, QObject* parent)
    : QObject(parent), running_(manager.isContestRunning()) {
  connect(&manager, &ContestManager::isContestRunningStream, this, [this](bool running) {
    if (running == running_) return;
    running_ = running;
    emit changed(running_);
  });
}

}  // namespace voxpile
