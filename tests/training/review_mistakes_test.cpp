#include "training/review_mistakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Marks written as a pattern under the text: "^" marked, "." not.
QString pattern(const MarkedText& text) {
  QString out;
  for (bool mark : text.marked) out += mark ? u'^' : u'.';
  return out;
}

struct Case {
  const char16_t* logged;
  const char16_t* correct;
  const char16_t* loggedMarks;
  const char16_t* correctMarks;
};

TEST(ReviewMistakesTest, MarksTheCharactersThatDiffer) {
  const Case cases[] = {
      {u"K2XX", u"K2XX", u"....", u"...."},         // right
      {u"K2XY", u"K2XX", u"...^", u"...^"},         // one wrong letter, on both sides
      {u"W1A", u"W1AW", u"...", u"...^"},           // a letter left out
      {u"DL1AABC", u"DL1ABC", u"...^...", u"......"},  // a letter too many (either A)
      {u"DL1ACB", u"DL1ABC", u"....^^", u"....^^"},  // two letters swapped
      {u"", u"015", u"", u"^^^"},                    // nothing logged
      {u"k2xx", u"K2XX", u"^.^^", u"^.^^"},          // letter case counts
      {u"15", u"015", u"..", u"^.."},                // a leading zero left out
  };
  for (const Case& c : cases) {
    const TextComparison result =
        compareTexts(QString::fromUtf16(c.logged), QString::fromUtf16(c.correct));
    SCOPED_TRACE(QString::fromUtf16(c.logged).toStdString() + " vs " +
                 QString::fromUtf16(c.correct).toStdString());
    EXPECT_EQ(result.logged.text, QString::fromUtf16(c.logged));
    EXPECT_EQ(result.correct.text, QString::fromUtf16(c.correct));
    const QString loggedMarks = pattern(result.logged);
    // A doubled letter may be matched either way; the number of marks is what is fixed.
    if (QString::fromUtf16(c.logged) == u"DL1AABC"_s) {
      EXPECT_EQ(loggedMarks.count(u'^'), 1);
      EXPECT_TRUE(loggedMarks == u"...^..."_s || loggedMarks == u"....^.."_s);
    } else {
      EXPECT_EQ(loggedMarks, QString::fromUtf16(c.loggedMarks));
    }
    EXPECT_EQ(pattern(result.correct), QString::fromUtf16(c.correctMarks));
    EXPECT_EQ(result.differs(), QString::fromUtf16(c.logged) != QString::fromUtf16(c.correct));
  }
}

QsoTableData row(qint64 id, const QString& call, const QString& callCorrect, const QString& exchange,
                 const QString& exchangeCorrect) {
  return {.id = id, .utcInSeconds = id * 10, .runId = u"run"_s, .stationCallsign = u"W1AW"_s,
          .callsign = call, .callsignCorrect = callCorrect, .exchange = exchange,
          .exchangeCorrect = exchangeCorrect};
}

TEST(ReviewMistakesTest, ListsEveryContactThatWasNotFullyRightInLoggingOrderDuplicatesMarked) {
  const QList<QsoTableData> rows = {
      row(4, u"N2QQ"_s, u"N2QQ"_s, u"9"_s, u"8"_s),        // exchange wrong
      row(1, u"W1AW"_s, u"W1AW"_s, u"1"_s, u"1"_s),        // right
      row(2, u"K2XY"_s, u"K2XX"_s, u"2"_s, u"2"_s),        // call wrong
      row(3, u"W1AW"_s, u"W1AX"_s, u"5"_s, u"1"_s),        // a duplicate of id 1, and wrong
      row(6, u"K2XY"_s, u"K2XY"_s, u"2"_s, u"2"_s),        // a duplicate of id 2, but right
      row(5, u"JA1XY"_s, u"JA1XX"_s, u"25"_s, u"26"_s),    // both wrong
  };
  const QList<ReviewMistake> mistakes = reviewMistakes(rows);
  ASSERT_EQ(mistakes.size(), 4);
  EXPECT_EQ(mistakes[0].id, 2);
  EXPECT_EQ(mistakes[0].utcInSeconds, 20);
  EXPECT_TRUE(mistakes[0].callsign.differs());
  EXPECT_FALSE(mistakes[0].exchange.differs());
  EXPECT_FALSE(mistakes[0].duplicate);
  // The duplicate does not count in the review, yet it was logged wrong: it is listed, marked.
  EXPECT_EQ(mistakes[1].id, 3);
  EXPECT_TRUE(mistakes[1].duplicate);
  EXPECT_TRUE(mistakes[1].callsign.differs());
  EXPECT_EQ(mistakes[2].id, 4);
  EXPECT_FALSE(mistakes[2].callsign.differs());
  EXPECT_EQ(pattern(mistakes[2].exchange.logged), u"^"_s);
  EXPECT_FALSE(mistakes[2].duplicate);
  EXPECT_EQ(mistakes[3].id, 5);
  EXPECT_TRUE(mistakes[3].callsign.differs());
  EXPECT_TRUE(mistakes[3].exchange.differs());
  EXPECT_TRUE(reviewMistakes({}).isEmpty());
}

}  // namespace
}  // namespace voxpile
