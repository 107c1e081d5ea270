/*
 * Gives CQ WW its zone exchange in both directions and its points, which compare the two stations'
 * entity and continent.
 */
#include "contest_type/cq_ww_ssb_definition.h"

#include "contest_type/station_exchange_fields.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {

MyExchangePlan CqWwSsbDefinition::myExchangePlan(const DxccManager&, const QString&) const {
  return MyExchangePlan({cqZoneField()});
}

int CqWwSsbDefinition::points(const detail::StationLookup& worked,
                              const detail::StationLookup& station) const {
  // Tested before the continent, because two stations of one entity normally share a continent and
  // would otherwise earn 1 point.
  if (worked.dxccId() == station.dxccId()) return 0;
  return worked.continent() == station.continent() ? 1 : 3;
}

ReceivedExchangeGenerator CqWwSsbDefinition::receivedExchange() const { return &receivedCqZone; }

QString CqWwSsbDefinition::allowExchangeRegex() const { return QStringLiteral("[0-9]"); }

// Zones have at most two digits, so zone 5 is voiced as "05".
int CqWwSsbDefinition::audioPadWidth() const { return 2; }

}  // namespace voxpile
