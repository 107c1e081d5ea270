/*
 * Formats a prefix row as one line of text.
 */
#include "dxcc/prefix_row.h"

namespace voxpile {
namespace {

QString zoneText(const std::optional<int>& zone) {
  return zone ? QString::number(*zone) : QStringLiteral("null");
}

}  // namespace

QString PrefixRow::toString() const {
  // One arg call fills every marker, so "%2" inside a prefix stays literal.
  return QStringLiteral("PrefixRow(%1, %2, %3, %4, %5)")
      .arg(prefix, QString::number(dxccId), continent, zoneText(cqZone), zoneText(ituZone));
}

}  // namespace voxpile
