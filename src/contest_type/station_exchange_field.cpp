/*
 * Looks up a field's default value, treating the lookup function as optional.
 */
#include "contest_type/station_exchange_field.h"

namespace voxpile {

std::optional<QString> StationExchangeField::defaultFromCallsign(const QString& stationCallsign,
                                                                 const DxccManager& dxcc) const {
  // Calling an empty std::function would throw.
  if (!p_.defaultFromCallsign) return std::nullopt;
  return p_.defaultFromCallsign(stationCallsign, dxcc);
}

}  // namespace voxpile
