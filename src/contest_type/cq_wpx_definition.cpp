/*
 * Answers the contest questions for CQ WPX without looking at the station: the operator sends a
 * serial number, and so do callers, through receivedSerialNumber.
 */
#include "contest_type/cq_wpx_definition.h"

namespace voxpile {

MyExchangePlan CqWpxDefinition::myExchangePlan(const DxccManager&, const QString&) const {
  return MyExchangePlan::serialOnlyPlan();
}

ReceivedExchangeGenerator CqWpxDefinition::receivedExchange() const {
  return &receivedSerialNumber;
}

QString CqWpxDefinition::allowExchangeRegex() const { return QStringLiteral("[0-9]"); }

// Serial 7 is voiced as "007".
int CqWpxDefinition::audioPadWidth() const { return 3; }

}  // namespace voxpile
