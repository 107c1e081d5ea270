/*
 * Supplies the rules of ARRL DX that depend on the station: the operator's plan holds a state or
 * province field for W/VE callsigns and a power field for others, while receivedArrlDx makes the
 * callers' side.
 */
#include "contest_type/arrl_dx_definition.h"

#include "contest_type/station_exchange_fields.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {

MyExchangePlan ArrlDxDefinition::myExchangePlan(const DxccManager& dxcc,
                                                const QString& stationCallsign) const {
  // An entity other than the USA or Canada gets the power field.
  if (isWveDxcc(dxcc.findCallsignDxccId(stationCallsign))) {
    return MyExchangePlan({stateProvinceField()});
  }
  return MyExchangePlan({powerField()});
}

int ArrlDxDefinition::points(const detail::StationLookup&, const detail::StationLookup&) const {
  return 3;
}

ReceivedExchangeGenerator ArrlDxDefinition::receivedExchange() const { return &receivedArrlDx; }

// Letters are needed for codes such as "CA", digits for powers such as "1000".
QString ArrlDxDefinition::allowExchangeRegex() const { return QStringLiteral("[0-9A-Za-z]"); }

int ArrlDxDefinition::audioPadWidth() const { return 0; }

}  // namespace voxpile
