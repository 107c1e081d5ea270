/*
 * Checks the two text helpers for callsigns: one tidies typed text, the other picks out the
 * prefix. Both are run through tables of input and expected output. The prefix scanner is also
 * compared with a regular expression over the whole pool, which has to be loaded first.
 */
#include "callsign/callsign_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "callsign/callsign_loader.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Only the outer whitespace goes; the space inside "ja1 abc" stays.
TEST(CallsignTextTest, NormalizeTrimsAndUpperCases) {
  const std::pair<QString, QString> cases[] = {
      {u" w1aw "_s, u"W1AW"_s}, {u"\tdl/w1aw/p\n"_s, u"DL/W1AW/P"_s},
      {u"W1AW"_s, u"W1AW"_s},   {u""_s, u""_s},
      {u"  \t "_s, u""_s},      {u"ja1 abc"_s, u"JA1 ABC"_s},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(normalizeCallsign(text), expected) << text.toStdString();
  }
}

// A prefix is one or two letters, or a digit and a letter, followed by as many digits as there
// are. In "3DA0RU" the start "3D" is not followed by a digit, so the match begins one character
// later and gives "DA0"; "ABC1" gives "BC1" the same way. Lower case does not count, so text has
// to be normalised first.
TEST(CallsignTextTest, ExtractPrefixFindsTheLeftmostWpxRun) {
  const std::pair<QString, QString> cases[] = {
      {u"W1AW"_s, u"W1"_s},
      {u"JA1ABC"_s, u"JA1"_s},
      {u"2E0ABC"_s, u"2E0"_s},
      {u"4U1ITU"_s, u"4U1"_s},
      {u"S50A"_s, u"S50"_s},
      {u"W100AW"_s, u"W100"_s},
      {u"DL/W1AW"_s, u"W1"_s},
      {u"W1AW/P"_s, u"W1"_s},
      {u"3DA0RU"_s, u"DA0"_s},
      {u"w1aw"_s, u""_s},
      {u""_s, u""_s},
      {u"W"_s, u""_s},
      {u"ABC"_s, u""_s},
      {u"123"_s, u""_s},
      {u"VP2V/W1AW"_s, u"VP2"_s},
      {u"W1AW/4"_s, u"W1"_s},
      {u"KH6/N1AA"_s, u"KH6"_s},
      {u"ABC1"_s, u"BC1"_s},
      {u"9A"_s, u""_s},
      {u"9A1"_s, u"9A1"_s},
      {u"W1"_s, u"W1"_s},
      {u"wA1AW"_s, u"A1"_s},
      {u"/1A1"_s, u"1A1"_s},
      {u"A/B1"_s, u"B1"_s},
  };
  for (const auto& [callsign, expected] : cases) {
    EXPECT_EQ(extractPrefix(callsign), expected) << callsign.toStdString();
  }
}

// The scanner stands in for the pattern on the lookup path; across the whole callsign pool and
// some malformed text both must give the same prefix.
TEST(CallsignTextTest, ExtractPrefixAgreesWithThePattern) {
  static const QRegularExpression pattern(u"(([0-9][A-Z])|([A-Z]{1,2}))[0-9]+"_s);
  CallsignLoader loader;
  waitOrThrow(loader.loadCallsigns());
  // A copy, so the odd inputs are not added to the loader's own list.
  QStringList inputs = loader.callsigns();
  ASSERT_FALSE(inputs.isEmpty());
  // These probe restarts and non-ASCII text: "9AA9" gives "AA9", "99A9" gives "9A9", and the
  // Arabic digit in the fifth input is no digit to the pattern, so nothing matches there.
  for (const QString& odd : {u"1A2B3C"_s, u"AB/CD12/3"_s, u"Ä1A"_s, u"A١1"_s, u"AAA9"_s, u"9AA9"_s,
                             u"99A9"_s, u"A9A9"_s, u"/ / /"_s, u"Z0Z0Z0"_s}) {
    inputs.append(odd);
  }
  for (const QString& callsign : inputs) {
    const QRegularExpressionMatch match = pattern.match(callsign);
    // Without a match this is a null string, which QString compares as equal to an empty one.
    const QString expected = match.hasMatch() ? match.captured(0) : QString();
    ASSERT_EQ(extractPrefix(callsign), expected) << callsign.toStdString();
  }
}

}  // namespace
}  // namespace voxpile
