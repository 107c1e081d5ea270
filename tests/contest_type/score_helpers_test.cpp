/*
 * Checks the score value type and the rules that decide which logged QSOs count as duplicates. The
 * duplicate tests rest on one key, built from the run id and the normalised callsign: its form is
 * pinned first, then uniqueQsos, which keeps one row per key, and isDuplicateQso, which judges a
 * single row against a list.
 */
#include "contest_type/score_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contest_type/score_data_printer.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// The default run id puts rows in the same session, so a test names a run only where the session
// matters.
QsoTableData row(qint64 id, const QString& callsign, const QString& runId = u"run-a"_s) {
  QsoTableData qso;
  qso.id = id;
  qso.runId = runId;
  qso.callsign = callsign;
  return qso;
}

QList<qint64> idsOf(const QList<QsoTableData>& qsos) {
  QList<qint64> ids;
  for (const QsoTableData& qso : qsos) ids.append(qso.id);
  return ids;
}

TEST(ScoreHelpersData, FreshValueIsZeroAndCopyWithReplacesOnlyWhatIsGiven) {
  EXPECT_EQ(ScoreData(), ScoreData(0, 0, 0));
  const ScoreData data(3, 2, 10);
  EXPECT_EQ(data.copyWith({}), data);
  EXPECT_EQ(data.copyWith({.qsos = 4, .mults = std::nullopt, .score = std::nullopt}),
            ScoreData(4, 2, 10));
  // A negative score is stored as given, not clamped to zero.
  EXPECT_EQ(data.copyWith({.qsos = std::nullopt, .mults = std::nullopt, .score = -6}),
            ScoreData(3, 2, -6));
  EXPECT_EQ(data.toString(), u"ScoreData(qsos: 3, mults: 2, score: 10)"_s);
}

TEST(ScoreHelpersData, CorrectnessIdsAndPenaltyWeight) {
  EXPECT_EQ(correctnessTypeId(CorrectnessType::Correct), u"correct"_s);
  EXPECT_EQ(correctnessTypeId(CorrectnessType::Incorrect), u"incorrect"_s);
  EXPECT_EQ(correctnessTypeId(CorrectnessType::Penalty), u"penalty"_s);
  EXPECT_EQ(kPenaltyWeight, 2);
}

TEST(ScoreHelpersDuplicates, KeyIsRunIdNulAndNormalisedCallsign) {
  EXPECT_EQ(qsoDuplicateKey(row(1, u" k1abc "_s)), u"run-a"_s + QChar(0) + u"K1ABC"_s);
  // The row id plays no part in the key, and a trailing tab is trimmed like a blank.
  EXPECT_EQ(qsoDuplicateKey(row(1, u"K1ABC"_s)), qsoDuplicateKey(row(2, u"k1abc\t"_s)));
  // The separator keeps run "a" + call "BC" apart from run "aB" + call "C".
  EXPECT_NE(qsoDuplicateKey(row(1, u"BC"_s, u"a"_s)), qsoDuplicateKey(row(1, u"C"_s, u"aB"_s)));
}

TEST(ScoreHelpersDuplicates, UniqueQsosSortsByIdAndKeepsTheFirstOfEachKey) {
  // By id the rows run 1, 2, 3, 5, 7, 9. Row 3 repeats the W1AW of row 2 and row 5 the K1ABC of
  // row 1; row 7 has that call too, but in run-b, so 1, 2, 7 and 9 remain.
  const QList<QsoTableData> rows = {
      row(5, u"K1ABC "_s),
      row(2, u"W1AW"_s),
      row(9, u"DL1ABC"_s),
      row(1, u"k1abc"_s),
      row(7, u"K1ABC"_s, u"run-b"_s),
      row(3, u"w1aw"_s),
  };
  const QList<QsoTableData> unique = uniqueQsos(rows);
  EXPECT_THAT(idsOf(unique), ::testing::ElementsAre(1, 2, 7, 9));
  EXPECT_EQ(unique.first().callsign, u"k1abc"_s);  // rows are kept as logged
  EXPECT_TRUE(uniqueQsos({}).isEmpty());
}

TEST(ScoreHelpersDuplicates, OnlyLaterRowsOfTheSameSessionAreDuplicates) {
  const QList<QsoTableData> rows = {row(1, u"K1ABC"_s), row(2, u"W1AW"_s), row(3, u"k1abc "_s),
                                    row(4, u"K1ABC"_s, u"run-b"_s)};
  EXPECT_FALSE(isDuplicateQso(rows, rows[0]));  // the first of its key, later copies exist
  EXPECT_FALSE(isDuplicateQso(rows, rows[1]));
  EXPECT_TRUE(isDuplicateQso(rows, rows[2]));
  EXPECT_FALSE(isDuplicateQso(rows, rows[3]));  // same call, other session
  EXPECT_FALSE(isDuplicateQso({}, rows[2]));
  // The row itself in the list does not make it a duplicate.
  EXPECT_FALSE(isDuplicateQso({rows[2]}, rows[2]));
}

}  // namespace
}  // namespace voxpile
