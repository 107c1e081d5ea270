/*
 * Mirrors the session owner's running flag and turns a button press into a stop or a start. The
 * settings check comes before both, and the flag moves only through the owner's stream.
 */
#include "ui/training/run_button_cubit.h"

#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "contest_type/session_settings_check.h"

namespace voxpile {

RunBtnCubit::RunBtnCubit(ContestManager& manager, AppSettings& settings, const DxccManager& dxcc,
                         ShowErrorToast showError, QObject* parent)
    : QObject(parent),
      manager_(manager),
      settings_(settings),
      dxcc_(dxcc),
      showError_(std::move(showError)),
      running_(manager.isContestRunning()) {
  connect(&manager_, &ContestManager::isContestRunningStream, this, [this](bool running) {
    // A repeated report of the same value emits nothing.
    if (running == running_) return;
    running_ = running;
    emit changed(running_);
  });
}

void RunBtnCubit::toggleContestRunning() {
  if (const std::optional<QString> problem = sessionSettingsProblem(settings_, dxcc_)) {
    // The callback may be empty, and calling an empty std::function throws.
    if (showError_) showError_(*problem, kErrorToastMs);
    return;
  }
  if (running_) {
    manager_.stopContest();
  } else {
    fireAndForget(manager_.startContest(), QStringLiteral("ui.runButton"));
  }
}

}  // namespace voxpile
