// ARRL DX: W/VE stations send their state or province, DX stations their power; 3 points each.
#pragma once

#include "contest_type/contest_definition.h"

namespace voxpile {

// Describes ARRL DX as a stateless member of the numeric family, so createContestType pairs it
// with NumericContestType and scores through points(). The exchange differs by side, which is why
// myExchangePlan needs the DXCC data and the station callsign, while the other answers are
// constants. An exchange may be letters or a number, so this definition accepts both and asks for
// no audio padding.
class ArrlDxDefinition final : public detail::NumericContestDefinition {
 public:
  QString id() const override { return QStringLiteral("ARRL-DX"); }
  QString name() const override { return QStringLiteral("ARRL DX"); }
  QString standardContestId() const override { return QStringLiteral("ARRL-DX-SSB"); }
  QString exchangeLabel() const override {
    return QStringLiteral("59 State/Province (W/VE) / 59 Power (DX)");
  }
  MyExchangePlan myExchangePlan(const DxccManager& dxcc,
                                const QString& stationCallsign) const override;
  int points(const detail::StationLookup& worked,
             const detail::StationLookup& station) const override;

  ReceivedExchangeGenerator receivedExchange() const override;
  QString allowExchangeRegex() const override;
  int audioPadWidth() const override;
};

}  // namespace voxpile
