/*
 * Normalises typed exchanges for both contest families and produces the callers' exchanges. CQ WPX
 * ignores the callsign and draws a serial; numeric contests delegate to their stored generator,
 * passing it the callsign and DXCC data.
 */
#include "contest_type/exchange_manager.h"

#include "contest_type/station_exchange.h"
#include "dxcc/dxcc_manager.h"
#include "common/session_random.h"

namespace voxpile::detail {

QString LeadingZeroExchangeManager::processExchange(QStringView exchange) const {
  return stripLeadingZeros(exchange);
}

QString CqWpxExchangeManager::generateExchange(SessionRandom& random, QStringView) const {
  return drawSerialNumber(random);
}

QString NumericExchangeManager::generateExchange(SessionRandom& random,
                                                 QStringView callerCallsign) const {
  return generator_(random, callerCallsign, *dxcc_);
}

}  // namespace voxpile::detail
