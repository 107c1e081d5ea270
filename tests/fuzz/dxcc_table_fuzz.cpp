// The DXCC table parser: any text gives rows or a DxccFormatError naming a line of the text, and
// the rows written back in the table's form parse to the same rows.
#include <QByteArray>

#include "dxcc/dxcc_table.h"
#include "fuzz_check.h"

namespace {

QByteArray zone(const std::optional<int>& value) {
  return value ? QByteArray::number(*value) : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QList<voxpile::PrefixRow> rows;
  try {
    rows = voxpile::parsePrefixRows(text);
  } catch (const voxpile::DxccFormatError& error) {
    FUZZ_CHECK(!error.source().isEmpty() && text.contains(error.source()));
    FUZZ_CHECK(!error.source().contains('\n') && !error.source().contains('\r'));
    return 0;
  }
  QByteArray written = "#dxcc-tsv v1 rows=" + QByteArray::number(rows.size()) + "\n";
  for (const voxpile::PrefixRow& row : rows) {
    FUZZ_CHECK(row.dxccId >= 0);
    FUZZ_CHECK(!row.cqZone || *row.cqZone >= 0);
    FUZZ_CHECK(!row.ituZone || *row.ituZone >= 0);
    written += row.prefix.toUtf8() + '|' + QByteArray::number(row.dxccId) + '|' +
               row.continent.toUtf8() + '|' + zone(row.cqZone) + '|' + zone(row.ituZone) + '\n';
  }
  FUZZ_CHECK(voxpile::parsePrefixRows(written) == rows);
  return 0;
}
