#include "training/copy_confusions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

// An alignment written compactly: "=" same, "M>N" replaced, "-5" dropped, "+W" added.
QString written(const QList<AlignedCharacter>& steps) {
  QStringList parts;
  for (const AlignedCharacter& step : steps) {
    switch (step.edit) {
      case CopyEdit::Same:
        parts.append(QString(step.sent));
        break;
      case CopyEdit::Replaced:
        parts.append(QString(step.sent) + u'>' + step.typed);
        break;
      case CopyEdit::Dropped:
        parts.append(u'-' + QString(step.sent));
        break;
      case CopyEdit::Added:
        parts.append(u'+' + QString(step.typed));
        break;
    }
  }
  return parts.join(u' ');
}

TEST(CopyConfusionsTest, AlignsACopyWithWhatWasSentCharacterByCharacter) {
  const struct {
    const char16_t* sent;
    const char16_t* typed;
    const char16_t* alignment;
  } cases[] = {
      {u"W1AW", u"W1AW", u"W 1 A W"},
      {u"W1AW", u" w1aw ", u"W 1 A W"},           // case and surrounding spaces do not count
      {u"DL1MN", u"DL1NN", u"D L 1 M>N N"},       // M heard as N
      {u"K5ABC", u"K9ABC", u"K 5>9 A B C"},       // 5 heard as 9
      {u"W1AW", u"W1W", u"W 1 -A W"},             // a character dropped
      {u"W1AW", u"W1AWW", u"W 1 A +W W"},         // a character added (a doubled one: the first)
      {u"JA1ABC", u"JA11ABC", u"J A +1 1 A B C"},
      {u"N2QQ", u"", u"-N -2 -Q -Q"},              // nothing copied
      {u"", u"K1", u"+K +1"},
      {u"VK2ABC", u"VK2ACB", u"V K 2 A B>C C>B"},  // two swapped: two replacements, not drop and add
      {u"599", u"59", u"5 -9 9"},                  // numbers of the exchange alike
      {u"14", u"41", u"1>4 4>1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(alignCopy(QStringView(c.sent), QStringView(c.typed))),
              QString::fromUtf16(c.alignment))
        << QString::fromUtf16(c.sent).toStdString() << " / "
        << QString::fromUtf16(c.typed).toStdString();
  }
}

TEST(CopyConfusionsTest, CountsConfusionsWithTheirRatesAndNamesTheMostFrequent) {
  ConfusionCounts counts;
  counts.add(u"DL1MN", u"DL1NN");  // M as N
  counts.add(u"M0ABC", u"N0ABC");  // M as N
  counts.add(u"K5ABC", u"K9ABC");  // 5 as 9
  counts.add(u"W1AW", u"W1W");     // A dropped
  counts.add(u"W1AW", u"W1AW");    // right
  EXPECT_EQ(counts.copies(), 5);
  EXPECT_EQ(counts.wrongCopies(), 4);
  const Confusion mAsN{u'M', u'N'};
  EXPECT_EQ(counts.count(mAsN), 2);
  // M was sent twice (in DL1MN and M0ABC) and heard as N both times.
  EXPECT_EQ(counts.sentCount(u'M'), 2);
  EXPECT_DOUBLE_EQ(counts.rate(mAsN), 1.0);
  // A was sent four times, a dropped one included.
  EXPECT_EQ(counts.sentCount(u'A'), 4);
  EXPECT_DOUBLE_EQ(counts.rate(Confusion{u'A', QChar()}), 0.25);
  EXPECT_DOUBLE_EQ(counts.rate(Confusion{u'Q', u'O'}), 0.0);

  const QList<std::pair<Confusion, int>> top = counts.mostFrequent(2);
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0].first, mAsN);
  EXPECT_EQ(top[0].second, 2);
  // Ties go by the sent character: "5" before "A".
  EXPECT_EQ(top[1].first, (Confusion{u'5', u'9'}));
  EXPECT_EQ(counts.mostFrequent().size(), 3);
}

TEST(CopyConfusionsTest, TheTableSplitsByAccentAndDifficulty) {
  ConfusionTable table;
  table.add(u"DL1MN", u"DL1NN", u"JP"_s, u"hard"_s);
  table.add(u"M0ABC", u"N0ABC", u"UK"_s, u"hard"_s);
  table.add(u"K5ABC", u"K5ABC", u"JP"_s, u"easy"_s);
  const Confusion mAsN{u'M', u'N'};
  EXPECT_EQ(table.overall().count(mAsN), 2);
  EXPECT_EQ(table.byAccent().value(u"JP"_s).count(mAsN), 1);
  EXPECT_EQ(table.byAccent().value(u"JP"_s).copies(), 2);
  EXPECT_EQ(table.byDifficulty().value(u"hard"_s).count(mAsN), 2);
  EXPECT_EQ(table.byDifficulty().value(u"easy"_s).wrongCopies(), 0);
}

TEST(CopyConfusionsTest, SaysEachKindOfConfusionInWords) {
  EXPECT_EQ(confusionInWords({u'M', u'N'}, 4), u"You copied M as N 4 times"_s);
  EXPECT_EQ(confusionInWords({u'5', QChar()}, 2), u"You dropped 5 twice"_s);
  EXPECT_EQ(confusionInWords({QChar(), u'W'}, 1), u"You added an extra W once"_s);
}

}  // namespace
}  // namespace voxpile
