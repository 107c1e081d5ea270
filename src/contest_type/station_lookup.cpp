/*
 * Finds a station's DXCC row when first asked and answers entity and continent from it.
 */
#include "contest_type/station_lookup.h"

#include "dxcc/dxcc_manager.h"

namespace voxpile::detail {

const PrefixRow* StationLookup::row() const {
  // A null inside row_ means searched and not found, so an unknown callsign is not searched again.
  if (!row_) row_ = dxcc_->findCallsign(callsign_);
  return *row_;
}

int StationLookup::dxccId() const {
  const PrefixRow* found = row();
  return found ? found->dxccId : -1;
}

const QString& StationLookup::continent() const {
  static const QString unknown;
  const PrefixRow* found = row();
  return found ? found->continent : unknown;
}

}  // namespace voxpile::detail
