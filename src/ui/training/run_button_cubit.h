// Whether a session runs, for the RUN / STOP button, which checks the settings before it starts one.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace voxpile {

class AppSettings;
class ContestManager;
class DxccManager;

// Shows an error toast whose title is the message; the toast host of the window does it.
using ShowErrorToast = std::function<void(const QString& title, qint64 durationMs)>;

// State: whether a session runs, following the session owner.
class RunBtnCubit : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kErrorToastMs = 5000;

  // The services must outlive the cubit.
  RunBtnCubit(ContestManager& manager, AppSettings& settings, const DxccManager& dxcc,
              ShowErrorToast showError, QObject* parent = nullptr);

  bool state() const { return running_; }

  // Checks the settings first (sessionSettingsProblem): with a problem, shows it as an error toast
  // and does nothing else. Otherwise stops the running session or starts one, without waiting;
  // the state changes only when the session owner reports it.
  void toggleContestRunning();

 signals:
  void changed(bool running);

 private:
  ContestManager& manager_;
  AppSettings& settings_;
  const DxccManager& dxcc_;
  ShowErrorToast showError_;
  bool running_;
};

}  // namespace voxpile
