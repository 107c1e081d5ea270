#include "contest_type/received_exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSet>

#include "contest_type/bundled_dxcc.h"
#include "common/session_random.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::UnorderedElementsAreArray;

QStringList numbers(const QList<int>& values) {
  QStringList texts;
  for (int v : values) texts.append(QString::number(v));
  return texts;
}

QStringList numbers(int first, int last) {
  QStringList texts;
  for (int v = first; v <= last; ++v) texts.append(QString::number(v));
  return texts;
}

class ReceivedExchangeTest : public BundledDxccTest {
 protected:
  // The generator answers `expected` and leaves every stream where it was.
  static void expectFixed(ReceivedExchangeGenerator generator, const QString& caller,
                          const QString& expected, const DxccManager& manager = dxcc()) {
    SCOPED_TRACE(caller.toStdString());
    SessionRandom random(11);
    const SessionRandom before = random;
    EXPECT_EQ(generator(random, caller, manager), expected);
    SessionRandom untouched = before;
    EXPECT_EQ(random.exchange(), untouched.exchange());
    EXPECT_EQ(random.callsign(), untouched.callsign());
  }

  // Every call takes exactly one nextExchange(choices.size()) draw and answers the choice at that
  // index; over many calls every choice of a short list turns up.
  static void expectOneDrawFrom(ReceivedExchangeGenerator generator, const QString& caller,
                                const QStringList& choices, const DxccManager& manager = dxcc()) {
    SCOPED_TRACE(caller.toStdString());
    SessionRandom random(caller.size() * 7919);
    SessionRandom shadow = random;
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
      const QString result = generator(random, caller, manager);
      const int index = shadow.nextExchange(static_cast<int>(choices.size())) - 1;
      ASSERT_EQ(result, choices[index]) << "call " << i;
      ASSERT_EQ(random.exchange(), shadow.exchange()) << "call " << i;
      seen.insert(result);
    }
    if (choices.size() <= 20) {
      EXPECT_THAT(seen.values(), UnorderedElementsAreArray(choices));
    }
    EXPECT_EQ(random.callsign(), shadow.callsign());
    EXPECT_EQ(random.phonic(), shadow.phonic());
    EXPECT_EQ(random.audio(), shadow.audio());
  }
};

// US zones come from the call area even where the DXCC table says otherwise.
TEST_F(ReceivedExchangeTest, ZonesOfUsCallersFollowTheCallArea) {
  const TestDxcc flat({{u"W"_s, 291, u"NA"_s, 33, 77}, {u"K"_s, 291, u"NA"_s, 33, 77}});
  const int cq[] = {4, 5, 5, 5, 5, 4, 3, 3, 5, 5};
  const int itu[] = {7, 8, 8, 8, 8, 7, 6, 6, 8, 8};
  for (int digit = 0; digit <= 9; ++digit) {
    const QString caller = u"W%1ABC"_s.arg(digit);
    expectFixed(&receivedCqZone, caller, QString::number(cq[digit]), flat.manager());
    expectFixed(&receivedItuZone, caller, QString::number(itu[digit]), flat.manager());
  }
  expectFixed(&receivedCqZone, u"W6ABC"_s, u"3"_s);
  expectFixed(&receivedCqZone, u"K0XYZ"_s, u"4"_s);
  expectFixed(&receivedCqZone, u"W1AW"_s, u"5"_s);
  expectFixed(&receivedItuZone, u"W6ABC"_s, u"6"_s);
  expectFixed(&receivedCqZone, u"k0xyz"_s, u"4"_s);  // callers are upper-cased first
}

TEST_F(ReceivedExchangeTest, ZonesOfOtherCallersComeFromTheDxccTable) {
  expectFixed(&receivedCqZone, u"DL1ABC"_s, u"14"_s);
  expectFixed(&receivedCqZone, u"dl1abc"_s, u"14"_s);
  expectFixed(&receivedCqZone, u"JA1ABC"_s, u"25"_s);
  expectFixed(&receivedItuZone, u"JA1ABC"_s, u"45"_s);
  expectFixed(&receivedItuZone, u"DL1ABC"_s, u"28"_s);
  expectFixed(&receivedCqZone, u"VY0AA"_s, u"2"_s);
}

TEST_F(ReceivedExchangeTest, UnknownZonesAreDrawnOnce) {
  ASSERT_EQ(dxcc().findCallsignDxccId(u"QQ1ABC"), -1);
  expectOneDrawFrom(&receivedCqZone, u"QQ1ABC"_s, numbers(1, 40));
  expectOneDrawFrom(&receivedItuZone, u"QQ1ABC"_s, numbers(1, 90));
  // An entity the table knows without zones is drawn for as well.
  const TestDxcc noZones({{u"XX"_s, 999, u"EU"_s, std::nullopt, std::nullopt}});
  expectOneDrawFrom(&receivedCqZone, u"XX1ABC"_s, numbers(1, 40), noZones.manager());
}

TEST_F(ReceivedExchangeTest, ArrlDxUsCallersSendAStateOfTheirCallArea) {
  const QStringList states[] = {
      {"CO", "IA", "KS", "MN", "MO", "ND", "NE", "SD"},
      {"CT", "ME", "MA", "NH", "RI", "VT"},
      {"NJ", "NY"},
      {"DE", "DC", "MD", "PA"},
      {"AL", "FL", "GA", "KY", "NC", "SC", "TN", "VA"},
      {"AR", "LA", "MS", "NM", "OK", "TX"},
      {"CA"},
      {"AZ", "ID", "MT", "NV", "OR", "UT", "WA", "WY"},
      {"MI", "OH", "WV"},
      {"IL", "IN", "WI"},
  };
  for (int digit = 0; digit <= 9; ++digit) {
    expectOneDrawFrom(&receivedArrlDx, u"W%1ABC"_s.arg(digit), states[digit]);
    EXPECT_EQ(arrlUsStatesForCallArea(digit), states[digit]);
  }
  expectOneDrawFrom(&receivedArrlDx, u"KA6XYZ"_s, {"CA"});  // one draw even from one state
}

TEST_F(ReceivedExchangeTest, ArrlDxCanadianCallersSendTheirProvince) {
  expectFixed(&receivedArrlDx, u"VO1ABC"_s, u"NF"_s);
  expectFixed(&receivedArrlDx, u"VO2ABC"_s, u"LB"_s);
  expectFixed(&receivedArrlDx, u"VY1ABC"_s, u"YT"_s);
  expectFixed(&receivedArrlDx, u"VY2ABC"_s, u"PE"_s);
  expectFixed(&receivedArrlDx, u"VY0ABC"_s, u"NU"_s);
  const QStringList byDigit[] = {
      {}, {"NS", "NB", "PE"}, {"QC"}, {"ON"}, {"MB"}, {"SK"}, {"AB"}, {"BC"}, {"NT", "NU"}, {"NB"},
  };
  for (int digit = 1; digit <= 9; ++digit) {
    expectOneDrawFrom(&receivedArrlDx, u"VE%1ABC"_s.arg(digit), byDigit[digit]);
  }
  expectOneDrawFrom(&receivedArrlDx, u"VA2XYZ"_s, {"QC"});
  expectOneDrawFrom(&receivedArrlDx, u"VE0ABC"_s, arrlCanadianProvinceCodes());
}

TEST_F(ReceivedExchangeTest, ArrlDxOtherCallersSendAPower) {
  const QStringList powers = {"100", "200", "400", "500", "1000", "1500"};
  EXPECT_EQ(arrlDxPowerValues(), powers);
  expectOneDrawFrom(&receivedArrlDx, u"G4ABC"_s, powers);
  expectOneDrawFrom(&receivedArrlDx, u"JA1ABC"_s, powers);
  expectOneDrawFrom(&receivedArrlDx, u"QQ1ABC"_s, powers);  // unknown entity
}

TEST_F(ReceivedExchangeTest, JidxJapaneseCallersSendAPrefectureOfTheirCallArea) {
  const QList<int> byDigit[] = {
      {8, 9},
      {10, 11, 12, 13, 14, 15, 16, 17},
      {18, 19, 20, 21},
      {22, 23, 24, 25, 26, 27},
      {31, 32, 33, 34, 35},
      {36, 37, 38, 39},
      {40, 41, 42, 43, 44, 45, 46, 47},
      {2, 3, 4, 5, 6, 7},
      {1},
      {28, 29, 30},
  };
  for (int digit = 0; digit <= 9; ++digit) {
    const QString caller = u"JA%1ABC"_s.arg(digit);
    EXPECT_EQ(jidxPrefecturesFor(caller), byDigit[digit]) << digit;
    expectOneDrawFrom(&receivedJidx, caller, numbers(byDigit[digit]));
  }
  expectOneDrawFrom(&receivedJidx, u"JD1BBH"_s, {"48", "49", "50"});
  expectOneDrawFrom(&receivedJidx, u"7K1ABC"_s, numbers(2, 7));  // the prefix's digit counts
  expectOneDrawFrom(&receivedJidx, u"8J1ABC"_s, {"1"});
}

TEST_F(ReceivedExchangeTest, JidxOtherCallersSendTheirCqZone) {
  expectFixed(&receivedJidx, u"DL1ABC"_s, u"14"_s);
  expectFixed(&receivedJidx, u"W6ABC"_s, u"3"_s);
  expectOneDrawFrom(&receivedJidx, u"QQ1ABC"_s, numbers(1, 40));
}

TEST_F(ReceivedExchangeTest, SerialNumbersRunFrom1To3000) {
  expectOneDrawFrom(&receivedSerialNumber, u"DL1ABC"_s, numbers(1, 3000));
}

TEST(ReceivedExchangeTables, JidxPrefecturesOfSpecialCallsigns) {
  EXPECT_EQ(jidxPrefecturesFor(u"JD1ABC"), (QList<int>{48, 49, 50}));
  EXPECT_EQ(jidxPrefecturesFor(u"jd1abc"), (QList<int>{48, 49, 50}));
  EXPECT_EQ(jidxPrefecturesFor(u"JD2ABC"), (QList<int>{18, 19, 20, 21}));
  EXPECT_EQ(jidxPrefecturesFor(u"8J1ABC"), (QList<int>{1}));
  EXPECT_TRUE(jidxPrefecturesFor(u"JABC").isEmpty());
}

TEST(ReceivedExchangeTables, ArrlStateAndProvinceCodes) {
  const QStringList us = arrlUsStateCodes();
  ASSERT_EQ(us.size(), 49);
  EXPECT_EQ(us.first(), u"AL"_s);
  EXPECT_EQ(us.last(), u"WY"_s);
  EXPECT_TRUE(us.contains(u"DC"_s));
  // The call-area lists split the same 49 codes among themselves.
  QStringList fromCallAreas;
  for (int digit = 0; digit <= 9; ++digit) fromCallAreas += arrlUsStatesForCallArea(digit);
  EXPECT_THAT(fromCallAreas, UnorderedElementsAreArray(us));
  EXPECT_EQ(arrlCanadianProvinceCodes(), (QStringList{"AB", "BC", "LB", "MB", "NB", "NF", "NS",
                                                      "NT", "NU", "ON", "PE", "QC", "SK", "YT"}));
  EXPECT_EQ(arrlStateProvinceCodes().size(), 63);
}

TEST(ReceivedExchangeTables, ValidArrlStatesAndProvinces) {
  for (const QString& text : {u" ny "_s, u"QC"_s, u"DC"_s, u"yt"_s, u"WY\t"_s}) {
    EXPECT_TRUE(isValidArrlStateProvince(text)) << text.toStdString();
  }
  for (const QString& text : {u"AK"_s, u"HI"_s, u"XX"_s, u""_s, u"N Y"_s, u"NYC"_s}) {
    EXPECT_FALSE(isValidArrlStateProvince(text)) << text.toStdString();
  }
}

TEST(ReceivedExchangeTables, WveEntities) {
  EXPECT_TRUE(isWveDxcc(291));
  EXPECT_TRUE(isWveDxcc(1));
  EXPECT_FALSE(isWveDxcc(110));  // Hawaii
  EXPECT_FALSE(isWveDxcc(-1));
}

}  // namespace
}  // namespace voxpile
