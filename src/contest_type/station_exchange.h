// Rules for the operator's own exchange: defaults, validation and number formatting.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "contest_type/my_exchange_plan.h"
#include "contest_type/station_exchange_config.h"
#include "contest_type/station_exchange_field.h"

namespace voxpile {

class DxccManager;

// DXCC entities 339 (Japan), 192 (Ogasawara) and 177 (Minami Torishima).
bool isJapanDxcc(int dxccId);

// Leading zeros that are followed by at least one more character removed: 007 -> 7, 000 -> 0,
// 05A -> 5A, A05 unchanged. No trimming, no case change.
QString stripLeadingZeros(QStringView text);

// Trimmed, leading zeros removed, then left-padded with "0" to `width` when width > 0:
// (7, 3) -> 007, (0007, 3) -> 007, (1234, 3) -> 1234, (0, 2) -> 00, (000, 0) -> 0, (NY, 2) -> NY.
QString formatExchangeNumber(QStringView text, int width);

// The field's stored value, trimmed, when not empty; otherwise the field's default for the station
// callsign (none when it has no default or the default is unknown).
std::optional<QString> resolveExchangeValue(const StationExchangeField& field,
                                            const StationExchangeConfig& config,
                                            const QString& stationCallsign,
                                            const DxccManager& dxcc);

// None when the exchange of `plan` is complete and valid; otherwise the first problem:
// "Please set <label>", "Please enter a valid <label>" or "<label> must be between <min> and
// <max>". A serial-only plan is always valid.
std::optional<QString> validateStationExchange(const StationExchangeConfig& config,
                                               const DxccManager& dxcc, const MyExchangePlan& plan,
                                               const QString& stationCallsign);

}  // namespace voxpile
