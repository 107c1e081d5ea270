#include "contest_type/station_lookup.h"

#include "dxcc/dxcc_manager.h"

namespace voxpile::detail {

int StationLookup::dxccId() const {
  if (!dxccId_) dxccId_ = dxcc_->findCallsignDxccId(callsign_);
  return *dxccId_;
}

const QString& StationLookup::continent() const {
  if (!continent_) continent_ = dxcc_->findCallSignContinent(callsign_);
  return *continent_;
}

}  // namespace voxpile::detail
