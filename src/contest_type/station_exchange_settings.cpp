/*
 * Keeps a contest's station exchange as JSON text in the settings: reading decodes that text
 * afresh, and storing one value rewrites the whole text of that contest.
 */
#include "contest_type/station_exchange_settings.h"

namespace voxpile {

StationExchangeConfig stationExchangeConfig(const AppSettings& settings, const QString& contestId) {
  return StationExchangeConfig::fromJsonText(settings.stationExchangeJson(contestId));
}

void setStationExchangeValue(AppSettings& settings, const QString& contestId, const QString& key,
                             const QString& value) {
  settings.setStationExchangeJson(
      contestId, stationExchangeJsonWithValue(settings.stationExchangeJson(contestId), key, value));
}

}  // namespace voxpile
