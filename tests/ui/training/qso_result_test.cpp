// How logged contacts are judged for the QSO log.
#include "ui/training/qso_result.h"

#include <gtest/gtest.h>

namespace voxpile {
namespace {

// Builds log rows by hand and checks how they are turned into results for display, with no
// database or session involved. A result compares what was logged with what was really sent, for
// the call and the exchange separately, and gathers the right values into one corrections text.
// Dupes depend on the other rows passed in the same call, so the first test passes rows singly and
// the other two pass several together.
QsoTableData row(qint64 id, const char* call, const char* callCorrect, const char* exchange,
                 const char* exchangeCorrect, qint64 seconds = 0, const char* runId = "run") {
  QsoTableData data;
  data.id = id;
  data.runId = QString::fromLatin1(runId);
  data.utcInSeconds = seconds;
  data.callsign = QString::fromLatin1(call);
  data.callsignCorrect = QString::fromLatin1(callCorrect);
  data.exchange = QString::fromLatin1(exchange);
  data.exchangeCorrect = QString::fromLatin1(exchangeCorrect);
  return data;
}

TEST(QsoResultsFromRecords, JudgesEachRowAndListsItsCorrections) {
  const struct {
    QsoTableData row;
    bool callCorrect;
    bool exchangeCorrect;
    const char* corrections;
  } cases[] = {
      {row(1, "K1ABC", "K1ABC", "5", "5"), true, true, ""},
      {row(2, "K1ABD", "K1ABC", "5", "5"), false, true, "K1ABC"},
      {row(3, "K1ABD", "K1ABC", "14", "15"), false, false, "K1ABC 15"},
      {row(4, "W9XYZ", "W9XYZ", "14", "15"), true, false, "15"},
      // Letter case counts: what the station sent is the reference, exactly.
      {row(5, "k1xyz", "K1XYZ", "5", "5"), false, true, "K1XYZ"},
  };
  for (const auto& c : cases) {
    // A list of one row cannot contain a dupe, so the corrections show only the judgement of the
    // row itself. Just the wrong parts are listed, the call before the exchange, as in "K1ABC 15".
    const QList<QsoResult> results = qsoResultsFromRecords({c.row});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].call, (QsoResultField{c.row.callsign, c.callCorrect})) << c.row.id;
    EXPECT_EQ(results[0].exchange, (QsoResultField{c.row.exchange, c.exchangeCorrect})) << c.row.id;
    EXPECT_EQ(results[0].corrections, QString::fromLatin1(c.corrections)) << c.row.id;
    EXPECT_EQ(results[0].rst, QStringLiteral("59"));
  }
}

TEST(QsoResultsFromRecords, MarksTheLaterContactsWithAStationAlreadyWorkedAsDupes) {
  const QList<QsoTableData> rows = {
      row(1, "K1ABC", "K1ABC", "5", "5", 30),
      row(2, "W9XYZ", "W9XYZ", "4", "4", 95),
      // Worked again (logged in lower case and with a wrong exchange): a dupe, with its correction.
      row(3, "k1abc", "K1ABC", "7", "5", 3725),
      row(4, "K1ABC", "K1ABC", "5", "5", 3800),
  };
  const QList<QsoResult> results = qsoResultsFromRecords(rows);
  ASSERT_EQ(results.size(), 4);
  EXPECT_EQ(results[0].corrections, QString());
  EXPECT_EQ(results[1].corrections, QString());
  // The dupe mark comes first, then the corrections. The call is listed although only its case
  // differs, and 5 replaces the logged 7.
  EXPECT_EQ(results[2].corrections, QStringLiteral("DUPE K1ABC 5"));
  EXPECT_EQ(results[3].corrections, QStringLiteral("DUPE"));
  EXPECT_EQ(results[0].utc, QStringLiteral("00:00:30"));
  // 3725 seconds are 3600 + 120 + 5, hence one hour, two minutes and five seconds.
  EXPECT_EQ(results[2].utc, QStringLiteral("01:02:05"));
}

TEST(QsoResultsFromRecords, KeepsTheOrderGivenAndTellsDupesByIdNotByPosition) {
  // The first contact (smallest id) with a station is the original wherever it stands.
  const QList<QsoResult> results = qsoResultsFromRecords(
      {row(9, "K1ABC", "K1ABC", "5", "5"), row(4, "K1ABC", "K1ABC", "5", "5")});
  EXPECT_EQ(results[0].corrections, QStringLiteral("DUPE"));
  EXPECT_EQ(results[1].corrections, QString());
}

}  // namespace
}  // namespace voxpile
