/*
 * Checks the parser for the pipe-separated prefix table, first on small hand-written texts and
 * then on the table embedded in the program. The small texts settle which oddities are tolerated,
 * such as mixed line ends, extra fields and unusable zones, and which make the parse throw.
 * parsePrefixRows() without an argument reads the embedded table, whose header, value ranges and
 * selected rows are then verified.
 */
#include "dxcc/dxcc_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSet>

#include "dxcc/prefix_row_printer.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;

PrefixRow row(const QString& prefix, int entity, const QString& continent, std::optional<int> cq,
              std::optional<int> itu) {
  return PrefixRow{prefix, entity, continent, cq, itu};
}

// Line feed, carriage return and the pair of both each end a line, and the last line needs no
// ending. Fields after the fifth are ignored, as in the VY0 row, so four rows come out.
TEST(DxccTableTest, ReadsRowsInOrderSkippingCommentsAndBlankLines) {
  const QByteArrayView text =
      "#dxcc-tsv v1 rows=4\n"
      "K|291|NA|5|8\r\n"
      "\n"
      "# a note\r"
      "VY0|1|NA|2|4|extra|fields\r"
      "\r\n"
      "3D2/c|489|OC|32|56\n"
      "JD1|192|AS|27|45";  // no final line feed
  EXPECT_THAT(
      parsePrefixRows(text),
      ElementsAre(row(u"K"_s, 291, u"NA"_s, 5, 8), row(u"VY0"_s, 1, u"NA"_s, 2, 4),
                  row(u"3D2/c"_s, 489, u"OC"_s, 32, 56), row(u"JD1"_s, 192, u"AS"_s, 27, 45)));
  // A header without rows is a valid empty table, not an error.
  EXPECT_TRUE(parsePrefixRows("#dxcc-tsv v1 rows=0\n").isEmpty());
}

// A bad zone costs only that zone: x, an empty field and -3 all become absent, while the entity
// and the other zone are kept.
TEST(DxccTableTest, ZonesThatAreNotNumbersAreAbsent) {
  EXPECT_THAT(parsePrefixRows("K|291|NA|x|8\nW|291|NA||\nN|291|NA|5|-3\n"),
              ElementsAre(row(u"K"_s, 291, u"NA"_s, std::nullopt, 8),
                          row(u"W"_s, 291, u"NA"_s, std::nullopt, std::nullopt),
                          row(u"N"_s, 291, u"NA"_s, 5, std::nullopt)));
}

// Unlike zones, the entity number is strict: empty, negative, non-numeric or space-led values
// throw. So does a row with fewer than five fields; W|291|NA|| in the test above passes because
// its empty fields are still there.
TEST(DxccTableTest, MalformedRowsFailWithTheirLine) {
  const QByteArray cases[] = {"K|291|NA|5", "K",           "K|2x91|NA|5|8",
                              "K||NA|5|8",  "K|-1|NA|5|8", "K| 291|NA|5|8"};
  for (const QByteArray& bad : cases) {
    try {
      // Good rows on both sides show that the error carries the bad line alone and that the row is
      // not silently skipped.
      parsePrefixRows("W|291|NA|5|8\n" + bad + "\nN|291|NA|5|8\n");
      ADD_FAILURE() << "no error for " << bad.toStdString();
    } catch (const DxccFormatError& error) {
      EXPECT_STREQ(error.what(), "Malformed dxcc row");
      EXPECT_EQ(error.source(), bad);
    }
  }
}

TEST(DxccTableTest, TextForm) {
  EXPECT_EQ(row(u"VY0"_s, 1, u"NA"_s, 2, 4).toString(), u"PrefixRow(VY0, 1, NA, 2, 4)"_s);
  EXPECT_EQ(row(u"K"_s, 291, u"NA"_s, std::nullopt, 8).toString(),
            u"PrefixRow(K, 291, NA, null, 8)"_s);
}

// The header must state exactly the number of rows that parsing yields, so a truncated table or a
// stale count is caught.
TEST(DxccTableTest, EmbeddedTableIsWellFormed) {
  const QByteArrayView text = embeddedDxccTable();
  ASSERT_FALSE(text.isEmpty());
  EXPECT_TRUE(text.endsWith('\n'));
  const QList<PrefixRow> rows = parsePrefixRows();
  const QByteArray header = "#dxcc-tsv v1 rows=" + QByteArray::number(rows.size()) + "\n";
  EXPECT_TRUE(text.startsWith(header)) << text.first(40).toByteArray().toStdString();

  const QSet<QString> continents{u"AF"_s, u"AS"_s, u"EU"_s, u"NA"_s, u"OC"_s, u"SA"_s};
  QSet<QString> prefixes;
  for (const PrefixRow& r : rows) {
    // A repeated prefix would make the manager drop the later row with a warning.
    EXPECT_FALSE(prefixes.contains(r.prefix)) << "duplicate " << r.prefix.toStdString();
    prefixes.insert(r.prefix);
    EXPECT_GT(r.dxccId, 0) << r.toString().toStdString();
    EXPECT_TRUE(continents.contains(r.continent)) << r.toString().toStdString();
    // The parser turns an unusable zone into an absent one without an error, so presence is tested
    // as well as the range, and before the value is read.
    EXPECT_TRUE(r.cqZone && *r.cqZone >= 1 && *r.cqZone <= 40) << r.toString().toStdString();
    EXPECT_TRUE(r.ituZone && *r.ituZone >= 1 && *r.ituZone <= 90) << r.toString().toStdString();
  }
}

// Rows that show the generator read the country file right: primary prefixes, prefix lists, zone
// overrides in both brackets, and entities whose primary name is not a plain prefix.
TEST(DxccTableTest, EmbeddedTableHoldsTheTellingRows) {
  // Inserting a prefix again would overwrite the earlier row; the previous test checks that
  // prefixes are unique.
  QHash<QString, PrefixRow> byPrefix;
  for (const PrefixRow& r : parsePrefixRows()) byPrefix.insert(r.prefix, r);
  QList<PrefixRow> expected;
  for (const QString& usa : {u"K"_s, u"W"_s, u"N"_s, u"AA"_s, u"AB"_s, u"AC"_s, u"AD"_s, u"AE"_s,
                             u"AF"_s, u"AG"_s, u"AI"_s, u"AJ"_s, u"AK"_s}) {
    expected.append(row(usa, 291, u"NA"_s, 5, 8));
  }
  // VO1 and VO2 share entity 1 but differ in CQ zone, 5 against 2. 3D2 and 3D2/c are separate keys
  // with different entities, 176 and 489.
  expected.append({
      row(u"VE"_s, 1, u"NA"_s, 5, 9),
      row(u"VO1"_s, 1, u"NA"_s, 5, 9),
      row(u"VO2"_s, 1, u"NA"_s, 2, 9),
      row(u"VY0"_s, 1, u"NA"_s, 2, 4),
      row(u"VY1"_s, 1, u"NA"_s, 1, 2),
      row(u"VY2"_s, 1, u"NA"_s, 5, 9),
      row(u"JA"_s, 339, u"AS"_s, 25, 45),
      row(u"JD1"_s, 192, u"AS"_s, 27, 45),
      row(u"UA9"_s, 15, u"AS"_s, 17, 30),
      row(u"UA"_s, 54, u"EU"_s, 16, 29),
      row(u"3D2"_s, 176, u"OC"_s, 32, 56),
      row(u"3D2/c"_s, 489, u"OC"_s, 32, 56),
  });
  for (const PrefixRow& want : expected) {
    const auto it = byPrefix.constFind(want.prefix);
    if (it == byPrefix.constEnd()) {
      ADD_FAILURE() << "missing " << want.prefix.toStdString();
      // Goes on to the next row, since the end iterator must not be dereferenced, and so one run
      // reports every missing prefix.
      continue;
    }
    EXPECT_EQ(*it, want);
  }
}

}  // namespace
}  // namespace voxpile
