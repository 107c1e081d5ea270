/*
 * Turns the operator's stored exchange values into checked, formatted text. A value is resolved
 * first, stored text before default, and only then validated against its field. Formatting is a
 * separate step that does no checking of its own.
 */
#include "contest_type/station_exchange.h"

namespace voxpile {
namespace {

// Only 0 to 9 count; QChar::isDigit would also accept the digits of other scripts.
bool isDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// An optional sign followed by one or more decimal digits.
bool isDecimalWholeNumber(QStringView text) {
  // Drops one sign at most, so "+-5" fails on the second sign and a lone "-" fails the empty test.
  if (text.startsWith(u'+') || text.startsWith(u'-')) text = text.mid(1);
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (!isDecimalDigit(c)) return false;
  }
  return true;
}

}  // namespace

bool isJapanDxcc(int dxccId) { return dxccId == 339 || dxccId == 192 || dxccId == 177; }

QString stripLeadingZeros(QStringView text) {
  // The last character is never counted, so "000" stops at two zeros and gives "0", while empty
  // text stays empty.
  qsizetype zeros = 0;
  while (zeros + 1 < text.size() && text[zeros] == u'0') ++zeros;
  return text.mid(zeros).toString();
}

QString formatExchangeNumber(QStringView text, int width) {
  const QStringView trimmed = text.trimmed();
  if (trimmed.isEmpty()) return trimmed.toString();
  QString result = stripLeadingZeros(trimmed);
  // The width is a minimum: longer text is never cut.
  if (width > 0 && result.size() < width) result.prepend(QString(width - result.size(), u'0'));
  return result;
}

std::optional<QString> resolveExchangeValue(const StationExchangeField& field,
                                            const StationExchangeConfig& config,
                                            const QString& stationCallsign,
                                            const DxccManager& dxcc) {
  if (const std::optional<QString> stored = config[field.key()]) {
    const QString trimmed = stored->trimmed();
    // Stored text that is only blanks counts as not set and falls through to the default.
    if (!trimmed.isEmpty()) return trimmed;
  }
  return field.defaultFromCallsign(stationCallsign, dxcc);
}

std::optional<QString> validateStationExchange(const StationExchangeConfig& config,
                                               const DxccManager& dxcc, const MyExchangePlan& plan,
                                               const QString& stationCallsign) {
  if (plan.serialOnly()) return std::nullopt;
  for (const StationExchangeField& field : plan.fields()) {
    const std::optional<QString> resolved =
        resolveExchangeValue(field, config, stationCallsign, dxcc);
    // A missing value and a blank default both end up empty here, so they share one message.
    const QString value = resolved.value_or(QString()).trimmed();
    if (value.isEmpty()) return QStringLiteral("Please set ") + field.label();
    const QString invalid = QStringLiteral("Please enter a valid ") + field.label();
    if (!field.numeric()) {
      if (!field.accepts(value)) return invalid;
      continue;
    }
    if (!isDecimalWholeNumber(value)) return invalid;
    bool fits = false;
    // On overflow toLongLong returns 0 and clears `fits`, so `number` must not be compared unless
    // `fits` is set.
    const qint64 number = value.toLongLong(&fits);
    // Too many digits for 64 bits: certainly outside any range a field sets.
    const bool negative = value.startsWith(u'-');
    // Without a usable number the sign picks the side: twenty nines against a maximum of 40 do not
    // fit and are not negative, hence too large.
    const bool tooSmall = field.min() && (fits ? number < *field.min() : negative);
    const bool tooLarge = field.max() && (fits ? number > *field.max() : !negative);
    if (tooSmall || tooLarge) {
      return QStringLiteral("%1 must be between %2 and %3")
          .arg(field.label(), field.min() ? QString::number(*field.min()) : QString(),
               field.max() ? QString::number(*field.max()) : QString());
    }
  }
  return std::nullopt;
}

}  // namespace voxpile
