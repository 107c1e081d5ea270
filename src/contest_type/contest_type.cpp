/*
 * Assembles the session's contest type from a definition, the station callsign and the DXCC data.
 * The operator's exchange builder is common to both outcomes; the definition's class then decides
 * between the CQ WPX type and the numeric type with its own manager and calculator.
 */
#include "contest_type/contest_type.h"

#include "contest_type/contest_definition.h"
#include "contest_type/cq_wpx_contest_type.h"
#include "contest_type/numeric_contest_type.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {

std::shared_ptr<const ContestType> createContestType(const ContestDefinition& definition,
                                                     const DxccManager& dxcc,
                                                     const QString& stationCallsign,
                                                     const StationExchangeConfig& stationExchange) {
  // Built before the branch because both types need it; just one branch runs, so it is moved from
  // once.
  StationExchangeBuilder builder(definition.myExchangePlan(dxcc, stationCallsign), stationExchange,
                                 stationCallsign, dxcc, definition.audioPadWidth());
  // The cast yields null for a definition outside the numeric family, which has no points() to
  // call.
  const auto* numeric = dynamic_cast<const detail::NumericContestDefinition*>(&definition);
  if (numeric == nullptr) {
    // CQ WPX: the only contest outside the numeric family.
    return std::make_shared<const CqWpxContestType>(
        WpxScoreCalculator(dxcc, dxcc.findCallSignContinent(stationCallsign)), std::move(builder));
  }
  // The lambda keeps the raw pointer, not a copy, so the definition must live as long as the
  // calculator that stores it.
  detail::NumericScoreCalculator::PointsFor pointsFor =
      [numeric](const detail::StationLookup& worked, const detail::StationLookup& station) {
        return numeric->points(worked, station);
      };
  return std::make_shared<const detail::NumericContestType>(
      detail::NumericExchangeManager(definition.receivedExchange(), dxcc),
      definition.allowExchangeRegex(),
      detail::NumericScoreCalculator(stationCallsign, dxcc, std::move(pointsFor)),
      std::move(builder));
}

}  // namespace voxpile
