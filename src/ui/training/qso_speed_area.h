// The middle of the bottom panel: the QSO rate above the RUN / STOP button.
#pragma once

#include <QFrame>
#include <QMargins>
#include <QWidget>

#include "ui/training/run_button.h"

class QLabel;

namespace voxpile {

class AppSettings;
class ContestManager;
class DxccManager;
class QsoRecordSpeedCubit;

namespace detail {

// "QSO Records" and the rate, "--- QSOs/h" or for example "30.0 QSOs/h".
class QsoRecordSpeed : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kHeight = 92;
  static constexpr QMargins kMargins{12, 8, 12, 8};

  explicit QsoRecordSpeed(ContestManager& manager, QWidget* parent = nullptr);

  QString rateText() const;

 private:
  QsoRecordSpeedCubit* cubit_;
  QLabel* rate_;
};

}  // namespace detail

class QsoSpeedArea : public QWidget {
  Q_OBJECT

 public:
  QsoSpeedArea(ContestManager& manager, AppSettings& settings, const DxccManager& dxcc,
               ShowErrorToast showError, QWidget* parent = nullptr);

  detail::QsoRecordSpeed& recordSpeed() const { return *speed_; }
  RunBtn& runButton() const { return *run_; }

 private:
  detail::QsoRecordSpeed* speed_;
  RunBtn* run_;
};

}  // namespace voxpile
