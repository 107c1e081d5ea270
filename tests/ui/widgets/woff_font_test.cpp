/*
 * Tests sfntFromWoff against fonts built in memory. One table list goes through two builders,
 * sfntOf for the expected plain font and woffOf for its packed form, so unpacking the second must
 * give the first byte for byte. The refusal test then cuts or overwrites the packed form, one
 * fault per case, and expects no result.
 */
#include "ui/widgets/woff_font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QtEndian>

namespace voxpile {
namespace {

// `tag` needs four bytes, as tagOf reads that many; `compress` is only a request, which woffOf
// drops when packing gains nothing.
struct TestTable {
  QByteArray tag;
  QByteArray data;
  bool compress;
};

void put32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToBigEndian(value, bytes);
  out.append(bytes, 2);
}

quint32 tagOf(const QByteArray& tag) { return qFromBigEndian<quint32>(tag.constData()); }

// `length` goes in as the room available and comes back as the bytes written, hence the final
// resize.
QByteArray zlibOf(const QByteArray& data) {
  uLongf length = compressBound(uLong(data.size()));
  QByteArray out(qsizetype(length), '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length,
            reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
  out.resize(qsizetype(length));
  return out;
}

// The sfnt a font tool would write for `tables` (in tag order, 4-byte aligned).
QByteArray sfntOf(const std::vector<TestTable>& tables) {
  QByteArray out;
  put32(out, 0x00010000);
  put16(out, quint16(tables.size()));
  quint16 power = 1, selector = 0;
  // Finds the largest power of two not above the table count. Five tables give power 4 and
  // selector 2, so the three fields become 64, 2 and 80 - 64 = 16.
  while (power * 2 <= tables.size()) {
    power *= 2;
    ++selector;
  }
  put16(out, quint16(power * 16));
  put16(out, selector);
  put16(out, quint16(tables.size() * 16 - power * 16));
  quint32 at = 12 + 16 * quint32(tables.size());
  for (const TestTable& table : tables) {
    put32(out, tagOf(table.tag));
    // Not a real checksum, just a value made from the length. woffOf writes the same one, so the
    // round trip matches only if it is carried over.
    put32(out, 0x12345678u + quint32(table.data.size()));
    put32(out, at);
    put32(out, quint32(table.data.size()));
    // Rounds up to a multiple of four as the padding below does: 54 bytes take 56, while 5004 stay
    // 5004.
    at += (quint32(table.data.size()) + 3) & ~3u;
  }
  for (const TestTable& table : tables) {
    out.append(table.data);
    while (out.size() % 4 != 0) out.append('\0');
  }
  return out;
}

// Its WOFF form, each table compressed where asked and smaller for it.
QByteArray woffOf(const std::vector<TestTable>& tables) {
  QByteArray directory;
  QByteArray data;
  const quint32 start = 44 + 20 * quint32(tables.size());
  for (const TestTable& table : tables) {
    // A table that does not get smaller is stored as it is, as the format asks.
    const QByteArray packed = table.compress ? zlibOf(table.data) : table.data;
    const QByteArray& stored = packed.size() < table.data.size() ? packed : table.data;
    put32(directory, tagOf(table.tag));
    put32(directory, start + quint32(data.size()));
    // The stored length leaves out the padding, which only moves the next table's offset.
    put32(directory, quint32(stored.size()));
    put32(directory, quint32(table.data.size()));
    put32(directory, 0x12345678u + quint32(table.data.size()));
    data.append(stored);
    while (data.size() % 4 != 0) data.append('\0');
  }
  QByteArray out;
  put32(out, 0x774F4646);
  put32(out, 0x00010000);
  put32(out, start + quint32(data.size()));
  put16(out, quint16(tables.size()));
  put16(out, 0);
  put32(out, quint32(sfntOf(tables).size()));
  for (int i = 0; i < 7; ++i) put32(out, 0);  // versions, metadata and private block: none
  // The fields before the loop take 20 bytes and the seven zeros 28, making 48; trimming to 44
  // puts the directory where `start` assumes it.
  out.resize(44);
  return out + directory + data;
}

// Kept in ascending tag order, capitals first. The lengths include ones that need padding and ones
// that don't.
const std::vector<TestTable> kTables = {
    {"OS/2", QByteArray(96, 'o'), true},
    {"cmap", QByteArray("abc"), false},
    {"glyf", QByteArray(5000, 'g') + QByteArray("tail"), true},
    {"head", QByteArray(54, 'h'), false},
    {"name", QByteArray("Iosevka test name table"), true},
};

TEST(WoffFontTest, UnpacksToTheSfntItWasMadeFromWithCompressedAndStoredTables) {
  const std::optional<QByteArray> sfnt = sfntFromWoff(woffOf(kTables));
  ASSERT_TRUE(sfnt.has_value());
  EXPECT_EQ(*sfnt, sfntOf(kTables));
}

TEST(WoffFontTest, ADamagedFileIsRefusedRatherThanUnpackedWrongly) {
  const QByteArray good = woffOf(kTables);
  // Overwrites in place without changing the size, so all other offsets still hold.
  const auto damaged = [&good](qsizetype at, QByteArray bytes) {
    QByteArray copy = good;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  // The third directory entry, at byte 84. Within an entry the offset is at +4, the stored length
  // at +8 and the unpacked length at +12.
  const quint32 glyfEntry = 44 + 2 * 20;
  QByteArray bigOffset;
  put32(bigOffset, quint32(good.size()));
  QByteArray longerLength;
  // One more than the 5004 bytes the glyf table really has.
  put32(longerLength, 5005);
  // The cut of 10 exceeds the at most 3 padding bytes, so it reaches table data. The broken stream
  // is hit 2 bytes in, past the zlib header, and "zzzz" renames the second table so that it sorts
  // after the third.
  const std::pair<const char*, QByteArray> cases[] = {
      {"empty", QByteArray()},
      {"a TrueType file, not WOFF", sfntOf(kTables)},
      {"cut inside the header", good.left(30)},
      {"cut inside the directory", good.left(60)},
      {"cut inside the last table", good.left(good.size() - 10)},
      {"a table beyond the end", damaged(glyfEntry + 4, bigOffset)},
      {"a stream that inflates to another length", damaged(glyfEntry + 12, longerLength)},
      {"a broken stream", damaged(qsizetype(qFromBigEndian<quint32>(good.constData() + glyfEntry + 4)) + 2, "XXXX")},
      {"tables out of order", damaged(44 + 20, "zzzz")},
      {"no tables", damaged(12, QByteArray(2, '\0'))},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(sfntFromWoff(bytes).has_value()) << name;
  }
}

}  // namespace
}  // namespace voxpile
