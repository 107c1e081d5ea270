#include "ui/training/run_button_cubit.h"

#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "contest_type/contest_definition.h"
#include "contest_type/contest_registry.h"
#include "contest_type/station_exchange.h"
#include "contest_type/station_exchange_settings.h"
#include "settings/app_settings.h"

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
    if (running == running_) return;
    running_ = running;
    emit changed(running_);
  });
}

void RunBtnCubit::toggleContestRunning() {
  if (const QString message = checkSettingComplete(); !message.isEmpty()) {
    if (showError_) showError_(message, kErrorToastMs);
    return;
  }
  if (running_) {
    manager_.stopContest();
  } else {
    fireAndForget(manager_.startContest(), QStringLiteral("ui.runButton"));
  }
}

QString RunBtnCubit::checkSettingComplete() const {
  const QString callsign = settings_.stationCallsign();
  if (callsign.isEmpty()) return QStringLiteral("Please set station callsign");
  if (settings_.contestDuration() < 1) {
    return QStringLiteral("Duration must be set and greater than 0");
  }
  const ContestDefinition& definition = ContestRegistry::byId(settings_.contestId());
  const MyExchangePlan plan = definition.myExchangePlan(dxcc_, callsign);
  const StationExchangeConfig config = stationExchangeConfig(settings_, definition.id());
  return validateStationExchange(config, dxcc_, plan, callsign).value_or(QString());
}

}  // namespace voxpile
