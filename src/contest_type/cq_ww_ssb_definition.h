// CQ WW SSB: CQ zone exchange; 0, 1 or 3 points by DXCC entity and continent.
#pragma once

#include "contest_type/contest_definition.h"

namespace voxpile {

// Describes CQ WW SSB as a stateless numeric contest. The definition supplies the generator, the
// character pattern and the pad width once, when createContestType builds the session's type,
// whereas points() is called again for each unique contact in a score calculation. The id is the
// lookup key used by ContestRegistry::byId, so it must differ from the other contests' ids.
class CqWwSsbDefinition final : public detail::NumericContestDefinition {
 public:
  QString id() const override { return QStringLiteral("CQ-WW-SSB"); }
  QString name() const override { return QStringLiteral("CQ WW"); }
  QString standardContestId() const override { return QStringLiteral("CQ-WW-SSB"); }
  QString exchangeLabel() const override { return QStringLiteral("59 Zone"); }
  MyExchangePlan myExchangePlan(const DxccManager& dxcc,
                                const QString& stationCallsign) const override;
  int points(const detail::StationLookup& worked,
             const detail::StationLookup& station) const override;

  ReceivedExchangeGenerator receivedExchange() const override;
  QString allowExchangeRegex() const override;
  int audioPadWidth() const override;
};

}  // namespace voxpile
