#include "ui/settings/main_settings_cubit.h"

#include "contest_run/contest_manager.h"
#include "contest_type/contest_registry.h"
#include "settings/app_settings.h"

namespace voxpile {

MainSettingsCubit::MainSettingsCubit(ContestManager& manager, QObject* parent)
    : QObject(parent), running_(manager.isContestRunning()) {
  connect(&manager, &ContestManager::isContestRunningStream, this, [this](bool running) {
    if (running == running_) return;
    running_ = running;
    emit changed(running_);
  });
}

ContestSettingCubit::ContestSettingCubit(AppSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      definition_(&ContestRegistry::byId(settings.contestId())) {}

void ContestSettingCubit::changeContest(const QString& id) {
  settings_.setContestId(id);
  setState(ContestRegistry::byId(id));
}

void ContestSettingCubit::reload() { setState(ContestRegistry::byId(settings_.contestId())); }

void ContestSettingCubit::setState(const ContestDefinition& definition) {
  if (&definition == definition_) return;
  definition_ = &definition;
  emit changed(definition);
}

namespace detail {

StationCallsignCubit::StationCallsignCubit(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings), callsign_(settings.stationCallsign()) {}

void StationCallsignCubit::onCallSignChange(const QString& text) {
  settings_.setStationCallsign(text);
  setState(text);
}

void StationCallsignCubit::reload() { setState(settings_.stationCallsign()); }

void StationCallsignCubit::setState(const QString& callsign) {
  if (callsign == callsign_) return;
  callsign_ = callsign;
  emit changed(callsign_);
}

}  // namespace detail
}  // namespace voxpile
