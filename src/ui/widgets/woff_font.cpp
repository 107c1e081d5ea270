/*
 * Rebuilds an sfnt font from a WOFF file held in memory. A first pass reads the table directory,
 * rejects malformed entries and adds up the output size; a second writes the sfnt header and
 * directory and copies or inflates each table into place. Both passes rely on the same padding
 * rule, so the size allocated first matches the offsets written later.
 */
#include "ui/widgets/woff_font.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

#include <zlib.h>

namespace voxpile {
namespace {

constexpr quint32 kWoffSignature = 0x774F4646;  // "wOFF"
constexpr qsizetype kWoffHeaderSize = 44;
constexpr qsizetype kWoffEntrySize = 20;
constexpr qsizetype kSfntHeaderSize = 12;
constexpr qsizetype kSfntEntrySize = 16;
// More tables than any real font has; a larger count is a damaged file.
constexpr quint16 kMaxTables = 256;

// Does no bounds check: the caller must already know that four bytes exist at this position.
quint32 read32(const QByteArray& data, qsizetype at) {
  return qFromBigEndian<quint32>(data.constData() + at);
}

quint16 read16(const QByteArray& data, qsizetype at) {
  return qFromBigEndian<quint16>(data.constData() + at);
}

void write32(QByteArray& data, qsizetype at, quint32 value) {
  qToBigEndian<quint32>(value, data.data() + at);
}

void write16(QByteArray& data, qsizetype at, quint16 value) {
  qToBigEndian<quint16>(value, data.data() + at);
}

// Rounds up to a multiple of four, where sfnt tables start: 5 becomes 8, and 8 stays 8.
qsizetype padded(qsizetype length) { return (length + 3) & ~qsizetype(3); }

// One WOFF directory entry, its five 32-bit fields in file order; length is the size after
// inflating.
struct Table {
  quint32 tag;
  quint32 offset;
  quint32 compressedLength;
  quint32 length;
  quint32 checksum;
};

}  // namespace

std::optional<QByteArray> sfntFromWoff(const QByteArray& woff) {
  if (woff.size() < kWoffHeaderSize || read32(woff, 0) != kWoffSignature) return std::nullopt;
  const quint32 flavor = read32(woff, 4);
  const quint16 tableCount = read16(woff, 12);
  if (tableCount == 0 || tableCount > kMaxTables) return std::nullopt;
  // The whole directory must be present before the loop reads it: ten tables need 44 + 10 * 20 =
  // 244 bytes.
  if (woff.size() < kWoffHeaderSize + qsizetype(tableCount) * kWoffEntrySize) return std::nullopt;

  std::vector<Table> tables;
  tables.reserve(tableCount);
  qsizetype sfntSize = kSfntHeaderSize + qsizetype(tableCount) * kSfntEntrySize;
  for (quint16 i = 0; i < tableCount; ++i) {
    const qsizetype at = kWoffHeaderSize + qsizetype(i) * kWoffEntrySize;
    const Table table{read32(woff, at), read32(woff, at + 4), read32(woff, at + 8),
                      read32(woff, at + 12), read32(woff, at + 16)};
    // Tags must strictly ascend, so a duplicate is refused as well.
    if (!tables.empty() && table.tag <= tables.back().tag) return std::nullopt;
    if (table.compressedLength > table.length) return std::nullopt;
    // Widened before adding, because the sum of two 32-bit values could wrap and pass the test.
    if (qsizetype(table.offset) + qsizetype(table.compressedLength) > woff.size()) {
      return std::nullopt;
    }
    sfntSize += padded(table.length);
    tables.push_back(table);
  }

  // Zero-filled, so the gaps between padded tables need no writing.
  QByteArray sfnt(sfntSize, '\0');
  write32(sfnt, 0, flavor);
  write16(sfnt, 4, tableCount);
  // Finds the largest power of two within the count, for the directory's binary-search fields. Ten
  // tables give power 8 and selector 3, so the fields hold 128, 3 and 160 - 128 = 32.
  quint16 power = 1;
  quint16 selector = 0;
  while (power * 2 <= tableCount) {
    power *= 2;
    ++selector;
  }
  write16(sfnt, 6, quint16(power * kSfntEntrySize));
  write16(sfnt, 8, selector);
  write16(sfnt, 10, quint16(tableCount * kSfntEntrySize - power * kSfntEntrySize));

  qsizetype dataAt = kSfntHeaderSize + qsizetype(tableCount) * kSfntEntrySize;
  for (qsizetype i = 0; i < qsizetype(tables.size()); ++i) {
    const Table& table = tables[size_t(i)];
    const qsizetype entry = kSfntHeaderSize + i * kSfntEntrySize;
    write32(sfnt, entry, table.tag);
    write32(sfnt, entry + 4, table.checksum);
    write32(sfnt, entry + 8, quint32(dataAt));
    write32(sfnt, entry + 12, table.length);
    const char* source = woff.constData() + table.offset;
    if (table.compressedLength == table.length) {
      std::copy_n(source, table.length, sfnt.data() + dataAt);
    } else {
      // A zlib stream, inflated straight into its place.
      uLongf inflated = table.length;
      const int status =
          uncompress(reinterpret_cast<Bytef*>(sfnt.data() + dataAt), &inflated,
                     reinterpret_cast<const Bytef*>(source), table.compressedLength);
      // A stream that ends early is refused too, or the zeros left behind it would pass as table
      // data.
      if (status != Z_OK || inflated != table.length) return std::nullopt;
    }
    dataAt += padded(table.length);
  }
  return sfnt;
}

}  // namespace voxpile
