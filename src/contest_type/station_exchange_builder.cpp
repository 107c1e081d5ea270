/*
 * Produces the exchange text the operator sends, either the padded serial number or the plan's
 * field values joined in order. Values are resolved by the same function that validation uses, so
 * what was checked is what gets sent. Padding for speech is applied separately, to finished text.
 */
#include "contest_type/station_exchange_builder.h"

#include <QStringList>

#include "contest_type/station_exchange.h"

namespace voxpile {

StationExchangeBuilder::StationExchangeBuilder(MyExchangePlan plan, StationExchangeConfig config,
                                               QString stationCallsign, const DxccManager& dxcc,
                                               int audioPadWidth)
    : plan_(std::move(plan)),
      config_(std::move(config)),
      stationCallsign_(std::move(stationCallsign)),
      dxcc_(&dxcc),
      audioPadWidth_(audioPadWidth) {}

QString StationExchangeBuilder::buildMyExchange(int serialNumber) const {
  if (plan_.serialOnly()) {
    return formatExchangeNumber(QString::number(serialNumber), plan_.serialWidth());
  }
  QStringList parts;
  for (const StationExchangeField& field : plan_.fields()) {
    const std::optional<QString> value =
        resolveExchangeValue(field, config_, stationCallsign_, *dxcc_);
    // Skipping the part altogether keeps a stray blank out of the joined text.
    if (!value || value->isEmpty()) continue;
    parts.append(field.numeric() ? formatExchangeNumber(*value, field.padWidth()) : *value);
  }
  return parts.join(u' ');
}

QString StationExchangeBuilder::formatExchangeForAudio(QStringView exchange) const {
  const QStringView trimmed = exchange.trimmed();
  if (trimmed.isEmpty()) return trimmed.toString();
  for (const QChar c : trimmed) {
    // One character outside 0 to 9, even the blank between two parts, leaves the whole text
    // unpadded: "05 NY" stays as it is.
    if (c < u'0' || c > u'9') return trimmed.toString();
  }
  return formatExchangeNumber(trimmed, audioPadWidth_);
}

}  // namespace voxpile
