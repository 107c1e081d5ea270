#include "dxcc/dxcc_table.h"

#include <array>
#include <optional>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr char kMalformedRow[] = "Malformed dxcc row";
constexpr int kFieldCount = 5;

// A plain decimal number: digits only, at most nine of them.
std::optional<int> parseDecimal(QByteArrayView text) {
  if (text.isEmpty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The table names one of six continents on every row: share their texts instead of making
// thousands of copies.
QString continentText(QByteArrayView field) {
  static const QString kContinents[] = {u"AF"_s, u"AS"_s, u"EU"_s, u"NA"_s, u"OC"_s, u"SA"_s};
  for (const QString& known : kContinents) {
    if (QLatin1String(field.data(), field.size()) == known) return known;
  }
  return QString::fromUtf8(field);
}

PrefixRow parseRow(QByteArrayView line) {
  std::array<QByteArrayView, kFieldCount> fields;
  int found = 0;
  qsizetype start = 0;
  while (found < kFieldCount) {
    const qsizetype bar = line.indexOf('|', start);
    fields[found++] = line.sliced(start, (bar < 0 ? line.size() : bar) - start);
    if (bar < 0) break;
    start = bar + 1;
  }
  if (found < kFieldCount) throw DxccFormatError(kMalformedRow, line.toByteArray());
  const std::optional<int> entity = parseDecimal(fields[1]);
  if (!entity) throw DxccFormatError(kMalformedRow, line.toByteArray());
  return PrefixRow{QString::fromUtf8(fields[0]), *entity, continentText(fields[2]),
                   parseDecimal(fields[3].trimmed()), parseDecimal(fields[4].trimmed())};
}

}  // namespace

QList<PrefixRow> parsePrefixRows(QByteArrayView text) {
  QList<PrefixRow> rows;
  rows.reserve(text.count('\n') + 1);
  const qsizetype n = text.size();
  qsizetype start = 0;
  while (start < n) {
    qsizetype end = start;
    while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
    const QByteArrayView line = text.sliced(start, end - start);
    if (!line.isEmpty() && line.front() != '#') rows.append(parseRow(line));
    // CRLF is one break; any other CR or LF ends a line on its own.
    start = end + ((end + 1 < n && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
  }
  return rows;
}

QList<PrefixRow> parsePrefixRows() { return parsePrefixRows(embeddedDxccTable()); }

}  // namespace voxpile
