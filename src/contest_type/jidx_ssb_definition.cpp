/*
 * Chooses between prefecture and CQ zone for the operator in JIDX, and names receivedJidx as the
 * generator that makes the same choice for callers.
 */
#include "contest_type/jidx_ssb_definition.h"

#include <algorithm>

#include "contest_type/station_exchange.h"
#include "contest_type/station_exchange_fields.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {

MyExchangePlan JidxSsbDefinition::myExchangePlan(const DxccManager& dxcc,
                                                 const QString& stationCallsign) const {
  if (isJapanDxcc(dxcc.findCallsignDxccId(stationCallsign))) {
    const QList<int> prefectures = jidxPrefecturesFor(stationCallsign);
    // A Japanese callsign without a digit has no prefecture list; it falls through to the zone,
    // and minmax_element never yields an end iterator to dereference.
    if (!prefectures.isEmpty()) {
      // The lists are contiguous, so two bounds describe them fully: call area 1 gives 10 to 17.
      const auto [min, max] = std::minmax_element(prefectures.begin(), prefectures.end());
      return MyExchangePlan({prefectureField(*min, *max)});
    }
  }
  return MyExchangePlan({cqZoneField()});
}

int JidxSsbDefinition::points(const detail::StationLookup&, const detail::StationLookup&) const {
  return 1;
}

ReceivedExchangeGenerator JidxSsbDefinition::receivedExchange() const { return &receivedJidx; }

QString JidxSsbDefinition::allowExchangeRegex() const { return QStringLiteral("[0-9]"); }

int JidxSsbDefinition::audioPadWidth() const { return 2; }

}  // namespace voxpile
