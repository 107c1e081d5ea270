/*
 * Gives IARU HF its ITU zone exchange in both directions and its points by continent.
 */
#include "contest_type/iaru_hf_definition.h"

#include "contest_type/station_exchange_fields.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {

MyExchangePlan IaruHfDefinition::myExchangePlan(const DxccManager&, const QString&) const {
  return MyExchangePlan({ituZoneField()});
}

int IaruHfDefinition::points(const detail::StationLookup& worked,
                             const detail::StationLookup& station) const {
  // Entity is not compared here, unlike in CQ WW, so a contact within one's own country still
  // earns 1 point.
  return worked.continent() == station.continent() ? 1 : 3;
}

ReceivedExchangeGenerator IaruHfDefinition::receivedExchange() const { return &receivedItuZone; }

QString IaruHfDefinition::allowExchangeRegex() const { return QStringLiteral("[0-9]"); }

// Zone 8 is voiced as "08".
int IaruHfDefinition::audioPadWidth() const { return 2; }

}  // namespace voxpile
