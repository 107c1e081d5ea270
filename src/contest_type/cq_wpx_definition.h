// CQ WPX: serial-number exchange, prefix multipliers.
#pragma once

#include "contest_type/contest_definition.h"

namespace voxpile {

// Describes CQ WPX, deriving straight from ContestDefinition rather than from the numeric family.
// That base class is what createContestType tests, so changing it would select another contest
// type and calculator. There is no points() here, since scoring is left to WpxScoreCalculator.
class CqWpxDefinition final : public ContestDefinition {
 public:
  QString id() const override { return QStringLiteral("CQ-WPX"); }
  QString name() const override { return QStringLiteral("CQ WPX"); }
  QString standardContestId() const override { return QStringLiteral("CQ-WPX-SSB"); }
  QString exchangeLabel() const override { return QStringLiteral("59 #"); }
  MyExchangePlan myExchangePlan(const DxccManager& dxcc,
                                const QString& stationCallsign) const override;

  ReceivedExchangeGenerator receivedExchange() const override;
  QString allowExchangeRegex() const override;
  int audioPadWidth() const override;
};

}  // namespace voxpile
