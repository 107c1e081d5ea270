/*
 * Runs its checks in a fixed order, callsign, then duration, then exchange, and returns the first
 * problem, so the operator is shown one message at a time. The callsign has to be checked first
 * because the contest's plan and the exchange defaults are both worked out from it.
 */
#include "contest_type/session_settings_check.h"

#include "contest_type/contest_definition.h"
#include "contest_type/contest_registry.h"
#include "contest_type/station_exchange.h"
#include "contest_type/station_exchange_settings.h"
#include "settings/app_settings.h"

namespace voxpile {

std::optional<QString> sessionSettingsProblem(const AppSettings& settings,
                                              const DxccManager& dxcc) {
  const QString callsign = settings.stationCallsign();
  if (callsign.isEmpty()) return QStringLiteral("Please set station callsign");
  if (settings.contestDuration() < 1) {
    return QStringLiteral("Duration must be set and greater than 0");
  }
  const ContestDefinition& definition = ContestRegistry::byId(settings.contestId());
  const MyExchangePlan plan = definition.myExchangePlan(dxcc, callsign);
  const StationExchangeConfig config = stationExchangeConfig(settings, definition.id());
  return validateStationExchange(config, dxcc, plan, callsign);
}

}  // namespace voxpile
