/*
 * Both outcomes pass through settle(), which leaves the loading state once and then announces the
 * new state.
 */
#include "ui/frame/main_app_cubit.h"

#include <stdexcept>

namespace voxpile {

MainAppCubit::MainAppCubit(QObject* parent) : QObject(parent) {}

void MainAppCubit::emitReady(AppDeps deps) { settle(StartupReady{std::move(deps)}); }

void MainAppCubit::emitFailed(QString error) { settle(StartupFailed{std::move(error)}); }

void MainAppCubit::settle(StartupState next) {
  if (!std::holds_alternative<StartupLoading>(state_)) {
    throw std::logic_error("start-up has already ended");
  }
  // Stored before the signal, so a slot that reads state() sees the outcome.
  state_ = std::move(next);
  emit changed(state_);
}

}  // namespace voxpile
