#include "contest_type/received_exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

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

// US zones come from the call area, even where the DXCC table says otherwise.
TEST_F(ReceivedExchangeTest, ZonesOfUsCallersFollowTheCallArea) {
  // A table that puts the whole USA in zones no US station is in.
  const TestDxcc flat({{u"W"_s, 291, u"NA"_s, 33, 77}, {u"K"_s, 291, u"NA"_s, 33, 77}});
  // Where the call areas lie: California (W6) in the west, the plains (W0) and Texas (W5) in the
  // middle, New England (W1) and New York (W2) in the east.
  const struct {
    QString caller, cqZone, ituZone;
  } areas[] = {
      {u"W6ABC"_s, u"3"_s, u"6"_s}, {u"K0XYZ"_s, u"4"_s, u"7"_s}, {u"W5ABC"_s, u"4"_s, u"7"_s},
      {u"W1AW"_s, u"5"_s, u"8"_s},  {u"K2ABC"_s, u"5"_s, u"8"_s},
  };
  for (const auto& area : areas) {
    for (const DxccManager* manager : {&dxcc(), &flat.manager()}) {
      expectFixed(&receivedCqZone, area.caller, area.cqZone, *manager);
      expectFixed(&receivedItuZone, area.caller, area.ituZone, *manager);
    }
  }
  // Every call area lies in the lower 48 states: CQ zones 3 to 5, ITU zones 6 to 8.
  for (int digit = 0; digit <= 9; ++digit) {
    SessionRandom random(3);
    const QString caller = u"K%1ABC"_s.arg(digit);
    const int cq = receivedCqZone(random, caller, flat.manager()).toInt();
    const int itu = receivedItuZone(random, caller, flat.manager()).toInt();
    EXPECT_TRUE(cq >= 3 && cq <= 5) << digit << ": CQ zone " << cq;
    EXPECT_TRUE(itu >= 6 && itu <= 8) << digit << ": ITU zone " << itu;
  }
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
  for (int digit = 0; digit <= 9; ++digit) {
    expectOneDrawFrom(&receivedArrlDx, u"W%1ABC"_s.arg(digit), arrlUsStatesForCallArea(digit));
  }
  // W2ABC sends New Jersey or New York; the sixth call area is California alone, and one state
  // still costs one draw.
  expectOneDrawFrom(&receivedArrlDx, u"W2ABC"_s, {"NJ", "NY"});
  expectOneDrawFrom(&receivedArrlDx, u"KA6XYZ"_s, {"CA"});
}

// Where the states lie: a state is in the call area of its region.
TEST(ReceivedExchangeTables, UsStatesAreInTheCallAreaOfTheirRegion) {
  const auto areaOf = [](const QString& state) {
    for (int digit = 0; digit <= 9; ++digit) {
      if (arrlUsStatesForCallArea(digit).contains(state)) return digit;
    }
    return -1;
  };
  const struct {
    int digit;
    QStringList states;
  } regions[] = {
      {1, {"CT", "ME", "MA", "NH", "RI", "VT"}},  // New England
      {2, {"NY", "NJ"}},
      {3, {"PA", "DC"}},
      {4, {"FL", "GA"}},
      {5, {"TX", "OK"}},
      {6, {"CA"}},
      {7, {"WA", "OR", "AZ"}},  // the Pacific North West and the desert
      {8, {"OH", "MI"}},
      {9, {"IL", "WI"}},
      {0, {"CO", "MN", "KS"}},  // the plains and the Rockies' eastern side
  };
  for (const auto& region : regions) {
    for (const QString& state : region.states) {
      EXPECT_EQ(areaOf(state), region.digit) << state.toStdString();
    }
  }
  EXPECT_EQ(arrlUsStatesForCallArea(6), QStringList{"CA"});
  EXPECT_TRUE(arrlUsStatesForCallArea(-1).isEmpty());
  EXPECT_TRUE(arrlUsStatesForCallArea(10).isEmpty());
}

TEST_F(ReceivedExchangeTest, ArrlDxCanadianCallersSendTheirProvince) {
  expectFixed(&receivedArrlDx, u"VO1ABC"_s, u"NF"_s);
  expectFixed(&receivedArrlDx, u"VO2ABC"_s, u"LB"_s);
  expectFixed(&receivedArrlDx, u"VY1ABC"_s, u"YT"_s);
  expectFixed(&receivedArrlDx, u"VY2ABC"_s, u"PE"_s);
  expectFixed(&receivedArrlDx, u"VY0ABC"_s, u"NU"_s);
  // Canada's call areas: the Maritimes (VE1) and New Brunswick (VE9), Quebec, Ontario, the three
  // prairie provinces from east to west, British Columbia and the northern territories (VE8).
  const struct {
    QString caller;
    QStringList provinces;
  } areas[] = {
      {u"VE1ABC"_s, {"NS", "NB", "PE"}}, {u"VE2ABC"_s, {"QC"}},       {u"VA2XYZ"_s, {"QC"}},
      {u"VE3ABC"_s, {"ON"}},             {u"VE4ABC"_s, {"MB"}},       {u"VE5ABC"_s, {"SK"}},
      {u"VE6ABC"_s, {"AB"}},             {u"VE7ABC"_s, {"BC"}},       {u"VE8ABC"_s, {"NT", "NU"}},
      {u"VE9ABC"_s, {"NB"}},             {u"VE0ABC"_s, arrlCanadianProvinceCodes()},
  };
  for (const auto& area : areas) expectOneDrawFrom(&receivedArrlDx, area.caller, area.provinces);
}

TEST_F(ReceivedExchangeTest, ArrlDxOtherCallersSendAPower) {
  const QStringList powers = {"100", "200", "400", "500", "1000", "1500"};
  EXPECT_EQ(arrlDxPowerValues(), powers);
  expectOneDrawFrom(&receivedArrlDx, u"G4ABC"_s, powers);
  expectOneDrawFrom(&receivedArrlDx, u"JA1ABC"_s, powers);
  expectOneDrawFrom(&receivedArrlDx, u"QQ1ABC"_s, powers);  // unknown entity
}

TEST_F(ReceivedExchangeTest, JidxJapaneseCallersSendAPrefectureOfTheirCallArea) {
  for (int digit = 0; digit <= 9; ++digit) {
    const QString caller = u"JA%1ABC"_s.arg(digit);
    expectOneDrawFrom(&receivedJidx, caller, numbers(jidxPrefecturesFor(caller)));
  }
  expectOneDrawFrom(&receivedJidx, u"JA8ABC"_s, {"1"});  // Hokkaido
  expectOneDrawFrom(&receivedJidx, u"JD1BBH"_s, {"48", "49", "50"});
  expectOneDrawFrom(&receivedJidx, u"JA1ABC"_s, numbers(10, 17));
  expectOneDrawFrom(&receivedJidx, u"7K1ABC"_s, numbers(2, 7));  // the prefix's digit counts
  expectOneDrawFrom(&receivedJidx, u"8J1ABC"_s, {"1"});
}

// The JARL's prefecture numbers: Hokkaido 1, Tokyo 10, Osaka 25, Okinawa 47, and 48 to 50 for the
// remote islands of Ogasawara, Okinotorishima and Minami Torishima.
TEST(ReceivedExchangeTables, JapaneseCallAreasPartitionThePrefectures) {
  QList<int> all;
  for (int digit = 0; digit <= 9; ++digit) all += jidxPrefecturesFor(u"JA%1ABC"_s.arg(digit));
  std::sort(all.begin(), all.end());
  QList<int> prefectures;
  for (int n = 1; n <= 47; ++n) prefectures.append(n);
  EXPECT_EQ(all, prefectures) << "each of the 47 prefectures in exactly one call area";

  const struct {
    const char16_t* callsign;
    int prefecture;
  } homes[] = {
      {u"JA8ABC", 1},   // Hokkaido
      {u"JA7ABC", 2},   // Aomori, in Tohoku
      {u"JA0ABC", 8},   // Niigata
      {u"JA1ABC", 10},  // Tokyo, in Kanto
      {u"JA2ABC", 20},  // Aichi, in Tokai
      {u"JA3ABC", 25},  // Osaka, in Kinki
      {u"JA9ABC", 28},  // Toyama, in Hokuriku
      {u"JA4ABC", 35},  // Hiroshima, in Chugoku
      {u"JA5ABC", 36},  // Kagawa, on Shikoku
      {u"JA6ABC", 40},  // Fukuoka, on Kyushu
      {u"JR6ABC", 47},  // Okinawa
  };
  for (const auto& home : homes) {
    EXPECT_TRUE(jidxPrefecturesFor(home.callsign).contains(home.prefecture))
        << QStringView(home.callsign).toString().toStdString() << " " << home.prefecture;
  }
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
  EXPECT_EQ(jidxPrefecturesFor(u"JD2ABC"), jidxPrefecturesFor(u"JA2ABC"));
  EXPECT_EQ(jidxPrefecturesFor(u"8J1ABC"), (QList<int>{1}));
  EXPECT_TRUE(jidxPrefecturesFor(u"JABC").isEmpty());
}

TEST(ReceivedExchangeTables, ArrlStateAndProvinceCodes) {
  // The 48 states of the lower 48 and DC; Alaska and Hawaii count as DX in this contest.
  const QStringList us = arrlUsStateCodes();
  EXPECT_EQ(us.size(), 49);
  EXPECT_EQ(QSet<QString>(us.begin(), us.end()).size(), 49);
  EXPECT_TRUE(us.contains(u"DC"_s));
  EXPECT_FALSE(us.contains(u"AK"_s));
  EXPECT_FALSE(us.contains(u"HI"_s));
  // The call areas partition the codes: every state in exactly one of them.
  QStringList fromCallAreas;
  for (int digit = 0; digit <= 9; ++digit) fromCallAreas += arrlUsStatesForCallArea(digit);
  EXPECT_THAT(fromCallAreas, UnorderedElementsAreArray(us));
  // Ten provinces and three territories, with Labrador apart from Newfoundland.
  const QStringList canada = arrlCanadianProvinceCodes();
  EXPECT_EQ(canada.size(), 14);
  EXPECT_EQ(QSet<QString>(canada.begin(), canada.end()).size(), 14);
  for (const QString& code : {u"NF"_s, u"LB"_s, u"QC"_s, u"ON"_s, u"BC"_s, u"YT"_s, u"NU"_s}) {
    EXPECT_TRUE(canada.contains(code)) << code.toStdString();
  }
  EXPECT_EQ(arrlStateProvinceCodes().size(), us.size() + canada.size());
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
