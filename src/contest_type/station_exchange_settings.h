// The operator's station exchange as stored in the settings, one configuration per contest.
#pragma once

#include <QString>

#include "contest_type/station_exchange_config.h"
#include "settings/app_settings.h"

namespace voxpile {

// The contest's configuration, decoded: a text that is absent or does not decode reads as the empty
// configuration.
StationExchangeConfig stationExchangeConfig(const AppSettings& settings, const QString& contestId);

// Stores one value of the contest's configuration, trimmed; a blank value removes the key. The other
// values are kept (a stored text that does not decode is replaced).
void setStationExchangeValue(AppSettings& settings, const QString& contestId, const QString& key,
                             const QString& value);

}  // namespace voxpile
