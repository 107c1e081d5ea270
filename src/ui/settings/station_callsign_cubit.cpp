/*
 * Keeps a copy of the stored callsign and announces changes, whether typed here or picked up by
 * reload().
 */
#include "ui/settings/station_callsign_cubit.h"

#include "settings/app_settings.h"

namespace voxpile::detail {

StationCallsignCubit::StationCallsignCubit(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings), callsign_(settings.stationCallsign()) {}

void StationCallsignCubit::onCallSignChange(const QString& text) {
  settings_.setStationCallsign(text);
  setState(text);
}

void StationCallsignCubit::reload() { setState(settings_.stationCallsign()); }

void StationCallsignCubit::setState(const QString& callsign) {
  // Equal text stops here, so a listener that writes the text back starts no loop.
  if (callsign == callsign_) return;
  callsign_ = callsign;
  emit changed(callsign_);
}

}  // namespace voxpile::detail
