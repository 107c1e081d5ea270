// The operator-exchange fields the contest definitions put into their plans.
#pragma once

#include "contest_type/station_exchange_field.h"

namespace voxpile {

// "cqZone", "CQ Zone", 1 to 40, padded to 2; defaults to the station callsign's CQ zone.
StationExchangeField cqZoneField();
// "ituZone", "ITU Zone", 1 to 90, padded to 2; defaults to the station callsign's ITU zone.
StationExchangeField ituZoneField();
// "stateProvince", "State/Province", a US state or Canadian province code; no default.
StationExchangeField stateProvinceField();
// "power", "Power", 1 to 1500 watts, no padding; no default.
StationExchangeField powerField();
// "prefecture", "Prefecture", min to max (the call area's numbers), padded to 2; no default.
StationExchangeField prefectureField(int min, int max);

}  // namespace voxpile
