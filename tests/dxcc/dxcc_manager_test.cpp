/*
 * Exercises DxccManager against a real SQLite file: where its prefixes come from, how a callsign
 * is matched to one, and what survives when the cache cannot be read or written. Tests seed the
 * cache through database_ or leave it empty, wait for loadDxcc(), then compare lookups, stored
 * rows and captured log lines. The log is what tells a load from the cache (source="db") from a
 * load of the bundled table. A LogCapture has to exist before the load whose lines it checks.
 */
#include "dxcc/dxcc_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "db/app_database.h"
#include "db/sqlite.h"
#include "dxcc/dxcc_table.h"
#include "dxcc/prefix_row_printer.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Not;

// A log line holding `text`.
MATCHER_P(LineHas, text, "") { return arg.contains(QString(text)); }

// A database file of its own for every test.
class DxccManagerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a usable folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // The path is captured by value, but a lambda's captures live in the closure and not in the
  // coroutine frame, so the closure must still exist when the coroutine reads the path.
  static AppDatabase::Locate at(QString path) {
    return [path]() -> QCoro::Task<DatabaseBootstrap> {
      DatabaseBootstrap bootstrap;
      bootstrap.databasePath = path;
      co_return bootstrap;
    };
  }

  QString path() const { return dir_.path() + u"/prefix.sqlite"_s; }

  // Writes through the database and not through DxccManager, so a test can store rows such as
  // duplicate prefixes before any manager sees them.
  void storeCache(QList<PrefixTableData> rows) {
    waitOrThrow(database_.replacePrefixRows(std::move(rows)));
  }

  // Copies the five fields that PrefixRow also has, in stored order. The leading 0 of the rows
  // given to storeCache() therefore plays no part in comparisons.
  QList<PrefixRow> cachedRows() {
    QList<PrefixRow> rows;
    for (const PrefixTableData& stored : waitOrThrow(database_.allPrefixRows())) {
      rows.append(PrefixRow{stored.call, stored.dxccId, stored.continent, stored.cqz, stored.ituz});
    }
    return rows;
  }

  // Counts lines, not occurrences: a line that holds the text twice adds one.
  static int countOf(const QStringList& lines, const QString& text) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const QString& l) { return l.contains(text); }));
  }

  // Must stay above database_, whose initializer calls path() and so needs the folder. Destruction
  // runs the other way round, so the database goes before its folder is removed.
  QTemporaryDir dir_;
  AppDatabase database_{at(path())};
};

// The four answers wanted for one callsign. An unknown callsign is written as -1, an empty
// continent and two absent zones.
struct Expected {
  QString callsign;
  int dxccId;
  QString continent;
  std::optional<int> cq;
  std::optional<int> itu;
};

// Asks the manager four separate questions per callsign. The checks are non-fatal, so one wrong
// answer does not hide the rest, and the trace names the callsign in each failure.
void expectLookups(const DxccManager& manager, const QList<Expected>& cases) {
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.callsign.toStdString());
    EXPECT_EQ(manager.findCallsignDxccId(e.callsign), e.dxccId);
    EXPECT_EQ(manager.findCallSignContinent(e.callsign), e.continent);
    EXPECT_EQ(manager.findCallsignCqZone(e.callsign), e.cq);
    EXPECT_EQ(manager.findCallsignItuZone(e.callsign), e.itu);
  }
}

// The state before a load. W1AW resolves to 291 once the bundled table is in, so the same callsign
// shows that loading made the difference.
const QList<Expected> kUnknown = {
    {u"W1AW"_s, -1, u""_s, std::nullopt, std::nullopt},
};

// Where the stations are: DXCC entity numbers and zones as the ARRL and CQ magazine give them.
const QList<Expected> kBundledLookups = {
    {u"W1AW"_s, 291, u"NA"_s, 5, 8},
    {u"W6ABC"_s, 291, u"NA"_s, 3, 6},      // California
    {u"KH6ABC"_s, 110, u"OC"_s, 31, 61},   // Hawaii: KH6 before K
    {u"KL7ABC"_s, 6, u"NA"_s, 1, 1},       // Alaska: KL7 falls back to KL
    {u"RA3ABC"_s, 54, u"EU"_s, 16, 29},    // European Russia: RA3 falls back to R
    {u"DL1ABC"_s, 230, u"EU"_s, 14, 28},   // Germany
    {u"G4ABC"_s, 223, u"EU"_s, 14, 27},    // England
    {u"VK2ABC"_s, 150, u"OC"_s, 30, 59},   // Australia
    {u"PY1ABC"_s, 108, u"SA"_s, 11, 15},   // Brazil
    {u"DL/W1AW"_s, 291, u"NA"_s, 5, 8},
    {u"W1AW/P"_s, 291, u"NA"_s, 5, 8},
    {u"W0AA"_s, 291, u"NA"_s, 4, 7},
    {u"VO1AA"_s, 1, u"NA"_s, 5, 9},
    {u"VY0AA"_s, 1, u"NA"_s, 2, 4},
    {u"VE1AA"_s, 1, u"NA"_s, 5, 9},
    {u"JD1BBH"_s, 192, u"AS"_s, 27, 45},
    {u"JA1ABC"_s, 339, u"AS"_s, 25, 45},
    {u"UA9ABC"_s, 15, u"AS"_s, 17, 30},
    {u"UA3ABC"_s, 54, u"EU"_s, 16, 29},
    {u"3D2AB"_s, 176, u"OC"_s, 32, 56},
    {u"w1aw"_s, -1, u""_s, std::nullopt, std::nullopt},
    {u"ABC"_s, -1, u""_s, std::nullopt, std::nullopt},
    {u""_s, -1, u""_s, std::nullopt, std::nullopt},
};

// Two managers share one database: the first finds no rows, loads the bundled table and stores it,
// and the second must give the same answers from the stored copy.
TEST_F(DxccManagerTest, EmptyCacheIsFilledFromTheBundledTableAndReadBackNextTime) {
  LogCapture capture;
  const QList<PrefixRow> bundled = parsePrefixRows();
  const QString rowsField = u"rows=%1"_s.arg(bundled.size());
  {
    DxccManager manager(database_);
    expectLookups(manager, kUnknown);
    waitOrThrow(manager.loadDxcc());
    expectLookups(manager, kBundledLookups);
    EXPECT_THAT(capture.lines(), Contains(AllOf(LineHas(R"(msg="dxcc loaded" source="bundled")"),
                                                LineHas(rowsField), LineHas("dataVersion=1"))));
    // List equality also checks order, so the cache must return the rows in the sequence of the
    // bundled table.
    EXPECT_EQ(cachedRows(), bundled);
  }
  // Drops the first load's lines, so the checks below see the second load alone.
  capture.clear();
  DxccManager second(database_);
  waitOrThrow(second.loadDxcc());
  expectLookups(second, kBundledLookups);
  // The row count must match the bundled one, while dataVersion is expected only on the line for a
  // bundled load.
  EXPECT_THAT(capture.lines(), Contains(AllOf(LineHas(R"(msg="dxcc loaded" source="db")"),
                                              LineHas(rowsField), Not(LineHas("dataVersion")))));
  EXPECT_THAT(capture.lines(), Each(Not(LineHas("failed"))));
}

// The small table makes each fallback step visible. W100AW must stop at W10 and get entity 999
// with no zones: the longer prefix wins as a whole, and its absent zones are not filled with 5 and
// 8 from W.
TEST_F(DxccManagerTest, LookupFallsBackToShorterPrefixes) {
  storeCache({{0, u"VE"_s, 1, u"NA"_s, 5, 9},
              {0, u"W"_s, 291, u"NA"_s, 5, 8},
              {0, u"W10"_s, 999, u"NA"_s, std::nullopt, std::nullopt},
              {0, u"VY0"_s, 1, u"NA"_s, 2, 4}});
  DxccManager manager(database_);
  waitOrThrow(manager.loadDxcc());
  expectLookups(manager,
                {
                    {u"VE3ABC"_s, 1, u"NA"_s, 5, 9},                          // VE3 -> VE
                    {u"VY0AA"_s, 1, u"NA"_s, 2, 4},                           // exact
                    {u"VY1AA"_s, -1, u""_s, std::nullopt, std::nullopt},      // VY1 -> VY -> V
                    {u"W100AW"_s, 999, u"NA"_s, std::nullopt, std::nullopt},  // W100 -> W10
                    {u"W1AW"_s, 291, u"NA"_s, 5, 8},                          // W1 -> W
                    {u"JA1ABC"_s, -1, u""_s, std::nullopt, std::nullopt},
                });
}

// The second K row would move K1ABC to entity 110 in OC, so the answer 291 shows that the first
// row won. JA comes after the duplicate and must still load.
TEST_F(DxccManagerTest, DuplicatePrefixInTheCacheKeepsTheFirstRow) {
  storeCache({{0, u"K"_s, 291, u"NA"_s, 5, 8},
              {0, u"K"_s, 110, u"OC"_s, 31, 61},
              {0, u"JA"_s, 339, u"AS"_s, 25, 45}});
  LogCapture capture;
  DxccManager manager(database_);
  waitOrThrow(manager.loadDxcc());
  expectLookups(manager, {{u"K1ABC"_s, 291, u"NA"_s, 5, 8}, {u"JA1ABC"_s, 339, u"AS"_s, 25, 45}});
  const QStringList lines = capture.lines();
  EXPECT_EQ(countOf(lines, u"duplicate dxcc prefix"_s), 1);
  EXPECT_THAT(lines, Contains(AllOf(LineHas("WARN"), LineHas(R"(msg="duplicate dxcc prefix")"),
                                    LineHas(R"(call="K")"))));
  // The count covers the rows read, duplicate included: three rows, though only two distinct
  // prefixes.
  EXPECT_THAT(lines, Contains(AllOf(LineHas(R"(source="db")"), LineHas("rows=3"))));
}

// Both the read and the later attempt to store the bundled rows fail here. Each is logged once,
// and loadDxcc() must still finish without an exception, which waitOrThrow() would pass on to the
// test.
TEST_F(DxccManagerTest, UnreadableCacheFallsBackToTheBundledTable) {
  // SQLite cannot create a file in a folder that does not exist: every query fails.
  AppDatabase broken(at(dir_.path() + u"/missing/folder/prefix.sqlite"_s));
  LogCapture capture;
  DxccManager manager(broken);
  waitOrThrow(manager.loadDxcc());
  expectLookups(manager, kBundledLookups);
  const QStringList lines = capture.lines();
  EXPECT_EQ(countOf(lines, u"msg=\"dxcc cache read failed, loading bundled data\""_s), 1);
  EXPECT_EQ(countOf(lines, u"msg=\"dxcc cache write failed, continuing without cache\""_s), 1);
  EXPECT_THAT(lines, Contains(LineHas("error: ")));
  EXPECT_THAT(lines, Contains(LineHas(R"(msg="dxcc loaded" source="bundled")")));
}

TEST_F(DxccManagerTest, FailedCacheWriteStillLoadsTheBundledTable) {
  // The trigger below needs prefix_table to exist already.
  waitOrThrow(database_.userVersion());  // creates the schema
  {
    // A trigger is stored in the database file, so it outlives this short-lived connection and
    // also acts on inserts made through database_.
    auto connection = sqlite::Connection::open(path());
    connection.exec(
        u"CREATE TRIGGER refuse_prefix BEFORE INSERT ON prefix_table "
        "BEGIN SELECT RAISE(ABORT, 'prefix table is read-only'); END;"_s);
  }
  LogCapture capture;
  DxccManager manager(database_);
  waitOrThrow(manager.loadDxcc());
  expectLookups(manager, kBundledLookups);
  const QStringList lines = capture.lines();
  EXPECT_EQ(countOf(lines, u"msg=\"dxcc cache write failed, continuing without cache\""_s), 1);
  EXPECT_THAT(lines, Contains(LineHas("prefix table is read-only")));
  // Reading an empty table is not a failure; only the write may be reported.
  EXPECT_EQ(countOf(lines, u"cache read failed"_s), 0);
  EXPECT_THAT(lines, Contains(LineHas(R"(msg="dxcc loaded" source="bundled")")));
  // The refused insert must leave no partial set of rows behind.
  EXPECT_TRUE(cachedRows().isEmpty());
}

// An empty list leaves K in place, whereas a non-empty list replaces the whole table: after VE is
// written, K is gone. The absent CQ zone must come back as absent, not as 0. No loadDxcc() is
// needed first.
TEST_F(DxccManagerTest, ReplacingWithNoRowsKeepsTheCache) {
  storeCache({{0, u"K"_s, 291, u"NA"_s, 5, 8}});
  DxccManager manager(database_);
  waitOrThrow(manager.replacePrefixes({}));
  EXPECT_THAT(cachedRows(), ElementsAre(PrefixRow{u"K"_s, 291, u"NA"_s, 5, 8}));
  waitOrThrow(manager.replacePrefixes({PrefixRow{u"VE"_s, 1, u"NA"_s, std::nullopt, 9}}));
  EXPECT_THAT(cachedRows(), ElementsAre(PrefixRow{u"VE"_s, 1, u"NA"_s, std::nullopt, 9}));
}

}  // namespace
}  // namespace voxpile
