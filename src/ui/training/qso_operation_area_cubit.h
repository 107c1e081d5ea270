// What the QSO entry area does to the session: mirrors the operator's typing into the entry-field
// holder, hands the on-screen function keys to the running session, and delivers the holder's
// input-control codes (fill RST, clear, switch fields) to the entry fields.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "contest_run/operation_event.h"

namespace voxpile {

class ContestInputHandler;
class ContestManager;
class ContestRunningManager;

// Publishes no state: the entry area is drawn once.
class QsoOperationAreaCubit : public QObject {
  Q_OBJECT

 public:
  QsoOperationAreaCubit(ContestInputHandler& input, ContestManager& manager,
                        QObject* parent = nullptr);
  ~QsoOperationAreaCubit() override;

  // Follows the session owner's running flag: while a session runs, function keys go to it. Called once, at creation.
  void attachOperationContestRunning();
  // Passes every input-control code to `callback`. Only the first call attaches (the holder's
  // stream has one listener); later calls do nothing.
  void attachInputControl(std::function<void(int code)> callback);
  void onCallInput(const QString& text);
  // The session's Call text (what a spoken callsign put there).
  const QString& hisCall() const;
  void onExchangeInput(const QString& text);
  // Sends the command to the running session; does nothing while no session runs.
  void handleOperationEvent(OperationEvent event);
  // Drops both subscriptions and the session; safe to call more than once.
  void dispose();


 private:
  void onContestRunning(bool running);

  ContestInputHandler& input_;
  ContestManager& manager_;
  bool inputControlAttached_ = false;
  bool disposed_ = false;
  QMetaObject::Connection runningSubscription_;
  std::shared_ptr<ContestRunningManager> session_;
};

}  // namespace voxpile
