/*
 * Links the entry area to the session services: typed text goes straight into the input handler,
 * while function keys go to a session pointer that follows the manager's running signal. After
 * dispose, neither subscription can be attached again.
 */
#include "ui/training/qso_operation_area_cubit.h"

#include "contest_run/contest_input_handler.h"
#include "contest_run/contest_manager.h"
#include "contest_run/contest_running_manager.h"

namespace voxpile {

QsoOperationAreaCubit::QsoOperationAreaCubit(ContestInputHandler& input, ContestManager& manager,
                                             QObject* parent)
    : QObject(parent), input_(input), manager_(manager) {
  attachOperationContestRunning();
}

QsoOperationAreaCubit::~QsoOperationAreaCubit() { dispose(); }

void QsoOperationAreaCubit::attachOperationContestRunning() {
  if (disposed_ || runningSubscription_) return;
  runningSubscription_ = connect(&manager_, &ContestManager::isContestRunningStream, this,
                                 &QsoOperationAreaCubit::onContestRunning);
}

void QsoOperationAreaCubit::onContestRunning(bool running) {
  // Released on either value, so a stop gives up this reference and a start takes the manager's
  // current session instead of keeping the old one.
  session_.reset();
  if (running) session_ = manager_.contestRunningManager();
}

void QsoOperationAreaCubit::attachInputControl(std::function<void(int code)> callback) {
  if (disposed_ || inputControlAttached_) return;
  inputControlAttached_ = true;
  input_.inputControlStream().listen(std::move(callback));
}

void QsoOperationAreaCubit::onCallInput(const QString& text) { input_.setHisCall(text); }

const QString& QsoOperationAreaCubit::hisCall() const { return input_.hisCall(); }

void QsoOperationAreaCubit::onExchangeInput(const QString& text) { input_.setExchange(text); }

void QsoOperationAreaCubit::handleOperationEvent(OperationEvent event) {
  if (session_) session_->operate(event);
}

// Runs from the operation area's destructor and again from this class's own, where the flag ends
// it early. The stream is cancelled only if this cubit attached a listener to it.
void QsoOperationAreaCubit::dispose() {
  if (disposed_) return;
  disposed_ = true;
  disconnect(runningSubscription_);
  if (inputControlAttached_) input_.inputControlStream().cancel();
  session_.reset();
}

}  // namespace voxpile
