// JIDX SSB: Japanese stations send their prefecture, others their CQ zone; 1 point each.
#pragma once

#include "contest_type/contest_definition.h"

namespace voxpile {

// Describes JIDX SSB as a stateless numeric contest with two kinds of exchange. Both are numbers
// of at most two digits, so one digit pattern and one pad width serve Japanese stations and the
// rest. Since points() is flat, scores differ through the number of contacts and the multipliers,
// not through where a station is.
class JidxSsbDefinition final : public detail::NumericContestDefinition {
 public:
  QString id() const override { return QStringLiteral("JIDX-SSB"); }
  QString name() const override { return QStringLiteral("JIDX"); }
  QString standardContestId() const override { return QStringLiteral("JIDX-SSB"); }
  QString exchangeLabel() const override { return QStringLiteral("59 Prefecture / CQ Zone"); }
  MyExchangePlan myExchangePlan(const DxccManager& dxcc,
                                const QString& stationCallsign) const override;
  int points(const detail::StationLookup& worked,
             const detail::StationLookup& station) const override;

  ReceivedExchangeGenerator receivedExchange() const override;
  QString allowExchangeRegex() const override;
  int audioPadWidth() const override;
};

}  // namespace voxpile
