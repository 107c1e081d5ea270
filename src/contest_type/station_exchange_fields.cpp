/*
 * Describes each exchange field as data: key, caption, range, padding, and how a default is found.
 * The zone fields look their default up in the DXCC data; the others have none, so validation asks
 * the operator for them.
 */
#include "contest_type/station_exchange_fields.h"

#include "contest_type/received_exchange.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {
namespace {

// Passes a missing zone on as missing, so that an unknown callsign leads to a request for input
// and not to a made-up number.
std::optional<QString> asText(std::optional<int> number) {
  if (!number) return std::nullopt;
  return QString::number(*number);
}

}  // namespace

StationExchangeField cqZoneField() {
  return StationExchangeField({
      .key = QStringLiteral("cqZone"),
      .label = QStringLiteral("CQ Zone"),
      .numeric = true,
      .min = 1,
      .max = 40,
      .padWidth = 2,
      .hint = std::nullopt,
      .defaultFromCallsign =
          [](const QString& callsign, const DxccManager& dxcc) {
            // The manager arrives with each call and nothing is captured, so the field holds no
            // reference that could dangle.
            return asText(dxcc.findCallsignCqZone(callsign));
          },
      .validator = {},
  });
}

StationExchangeField ituZoneField() {
  return StationExchangeField({
      .key = QStringLiteral("ituZone"),
      .label = QStringLiteral("ITU Zone"),
      .numeric = true,
      .min = 1,
      .max = 90,
      .padWidth = 2,
      .hint = std::nullopt,
      .defaultFromCallsign =
          [](const QString& callsign, const DxccManager& dxcc) {
            return asText(dxcc.findCallsignItuZone(callsign));
          },
      .validator = {},
  });
}

// Being non-numeric, this field is judged by its validator alone, and its text is sent without
// number formatting.
StationExchangeField stateProvinceField() {
  return StationExchangeField({
      .key = QStringLiteral("stateProvince"),
      .label = QStringLiteral("State/Province"),
      .numeric = false,
      .min = std::nullopt,
      .max = std::nullopt,
      .padWidth = 0,
      .hint = QStringLiteral("Two-letter state or province code"),
      .defaultFromCallsign = {},
      .validator = [](QStringView value) { return isValidArrlStateProvince(value); },
  });
}

// A pad width of 0 still removes leading zeros: 0100 is sent as 100.
StationExchangeField powerField() {
  return StationExchangeField({
      .key = QStringLiteral("power"),
      .label = QStringLiteral("Power"),
      .numeric = true,
      .min = 1,
      .max = 1500,
      .padWidth = 0,
      .hint = QStringLiteral("Transmitter output in watts"),
      .defaultFromCallsign = {},
      .validator = {},
  });
}

// The caller supplies the range, which also appears in the message: with 10 and 14, entering 9
// gives "Prefecture must be between 10 and 14".
StationExchangeField prefectureField(int min, int max) {
  return StationExchangeField({
      .key = QStringLiteral("prefecture"),
      .label = QStringLiteral("Prefecture"),
      .numeric = true,
      .min = min,
      .max = max,
      .padWidth = 2,
      .hint = QStringLiteral("Prefecture number for your call area"),
      .defaultFromCallsign = {},
      .validator = {},
  });
}

}  // namespace voxpile
