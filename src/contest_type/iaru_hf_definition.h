// IARU HF: ITU zone exchange; 1 point within the continent, 3 outside.
#pragma once

#include "contest_type/contest_definition.h"

namespace voxpile {

// Describes IARU HF as a stateless numeric contest whose exchange is an ITU zone for the operator
// and callers alike. NumericScoreCalculator calls points() with lookups of the worked and the
// operator's station, and multiplies the sum by its own count of entities and exchanges. The
// definition therefore decides the points of a contact but not the multipliers.
class IaruHfDefinition final : public detail::NumericContestDefinition {
 public:
  QString id() const override { return QStringLiteral("IARU-HF"); }
  QString name() const override { return QStringLiteral("IARU HF"); }
  QString standardContestId() const override { return QStringLiteral("IARU-HF"); }
  QString exchangeLabel() const override { return QStringLiteral("59 ITU Zone"); }
  MyExchangePlan myExchangePlan(const DxccManager& dxcc,
                                const QString& stationCallsign) const override;
  int points(const detail::StationLookup& worked,
             const detail::StationLookup& station) const override;

  ReceivedExchangeGenerator receivedExchange() const override;
  QString allowExchangeRegex() const override;
  int audioPadWidth() const override;
};

}  // namespace voxpile
