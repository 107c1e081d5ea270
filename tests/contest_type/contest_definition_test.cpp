/*
 * Checks what the contest definitions in the registry say by themselves: their fixed facts, the
 * exchange a station has to send, the fields of that exchange and the points for a single contact.
 * The registry tests need no database. The tests on ContestDefinitionTest look callsigns up in the
 * built-in prefix table, which is loaded once for the suite and only read here. Points tests fetch
 * a definition through numeric() and hand it a contact made by worked().
 */
#include "contest_type/contest_definition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "contest_type/station_exchange_fields.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// The cast to a reference throws std::bad_cast for a contest that is not numeric. A mistyped id
// falls back to CQ WPX, which is not numeric, so it ends the test instead of checking the wrong
// contest.
const detail::NumericContestDefinition& numeric(const QString& id) {
  return dynamic_cast<const detail::NumericContestDefinition&>(ContestRegistry::byId(id));
}

// One contact that carries the same true callsign whichever station is logged. A points rule that
// read the true callsign would give every row of a table the same worked station, and the expected
// points could not all match.
QsoTableData worked(const QString& callsign) {
  QsoTableData qso;
  qso.id = 1;
  qso.runId = u"run"_s;
  qso.callsign = callsign;
  qso.callsignCorrect = u"ZZ9ZZZ"_s;  // points go by what was logged
  return qso;
}

TEST(ContestRegistry, HoldsTheFiveContestsInMenuOrderWithTheirFacts) {
  const struct {
    QString id, name, exchangeLabel, allowExchangeRegex;
    int audioPadWidth;
    ReceivedExchangeGenerator generator;
    bool numeric;
  } rows[] = {
      {u"CQ-WPX"_s, u"CQ WPX"_s, u"59 #"_s, u"[0-9]"_s, 3, &receivedSerialNumber, false},
      {u"CQ-WW-SSB"_s, u"CQ WW"_s, u"59 Zone"_s, u"[0-9]"_s, 2, &receivedCqZone, true},
      {u"ARRL-DX"_s, u"ARRL DX"_s, u"59 State/Province (W/VE) / 59 Power (DX)"_s, u"[0-9A-Za-z]"_s,
       0, &receivedArrlDx, true},
      {u"IARU-HF"_s, u"IARU HF"_s, u"59 ITU Zone"_s, u"[0-9]"_s, 2, &receivedItuZone, true},
      {u"JIDX-SSB"_s, u"JIDX"_s, u"59 Prefecture / CQ Zone"_s, u"[0-9]"_s, 2, &receivedJidx, true},
  };
  const QList<const ContestDefinition*>& all = ContestRegistry::all();
  // Must stop the test on a mismatch: the loop runs over the registry's size but indexes `rows`,
  // so a sixth contest would read past the array.
  ASSERT_EQ(all.size(), 5);
  for (qsizetype i = 0; i < all.size(); ++i) {
    const auto& row = rows[i];
    const ContestDefinition& definition = *all[i];
    SCOPED_TRACE(row.id.toStdString());
    EXPECT_EQ(definition.id(), row.id);
    EXPECT_EQ(definition.name(), row.name);
    EXPECT_EQ(definition.exchangeLabel(), row.exchangeLabel);
    EXPECT_EQ(definition.allowExchangeRegex(), row.allowExchangeRegex);
    EXPECT_EQ(definition.audioPadWidth(), row.audioPadWidth);
    EXPECT_EQ(definition.receivedExchange(), row.generator);
    EXPECT_EQ(dynamic_cast<const detail::NumericContestDefinition*>(&definition) != nullptr,
              row.numeric);
    // Compares addresses: a lookup has to return the very object held in the list, not an equal
    // one.
    EXPECT_EQ(&ContestRegistry::byId(row.id), &definition);
  }
  EXPECT_EQ(ContestRegistry::kDefaultContestId, u"CQ-WPX");
}

TEST(ContestRegistry, UnknownIdsFallBackToCqWpx) {
  // Ids match by exact text, so a wrong case, a shortened id or a leading space all miss.
  for (const QString& id : {u"cq-ww-ssb"_s, u""_s, QString(), u"CQ-WW"_s, u" ARRL-DX"_s}) {
    EXPECT_EQ(ContestRegistry::byId(id).id(), u"CQ-WPX"_s) << id.toStdString();
  }
}

class ContestDefinitionTest : public BundledDxccTest {
 protected:
  static MyExchangePlan planOf(const QString& contestId, const QString& callsign) {
    return ContestRegistry::byId(contestId).myExchangePlan(dxcc(), callsign);
  }
};

// For JIDX the prefecture range follows the first digit anywhere in the callsign, so 7K4ABC gets 2
// to 7 from its 7, not a range for the 4. State and province codes are text and have no limits.
TEST_F(ContestDefinitionTest, OwnExchangePlansDependOnTheContestAndTheStation) {
  const struct {
    QString contest, callsign, fieldKey;
    std::optional<int> min, max;
  } cases[] = {
      {u"CQ-WW-SSB"_s, u"DL1ABC"_s, u"cqZone"_s, 1, 40},
      {u"CQ-WW-SSB"_s, u""_s, u"cqZone"_s, 1, 40},
      {u"IARU-HF"_s, u"W1AW"_s, u"ituZone"_s, 1, 90},
      {u"ARRL-DX"_s, u"W1AW"_s, u"stateProvince"_s, std::nullopt, std::nullopt},
      {u"ARRL-DX"_s, u"VE3ABC"_s, u"stateProvince"_s, std::nullopt, std::nullopt},
      {u"ARRL-DX"_s, u"VY0AA"_s, u"stateProvince"_s, std::nullopt, std::nullopt},
      {u"ARRL-DX"_s, u"KH6ABC"_s, u"power"_s, 1, 1500},  // Hawaii is not W/VE
      {u"ARRL-DX"_s, u"DL1ABC"_s, u"power"_s, 1, 1500},
      {u"ARRL-DX"_s, u""_s, u"power"_s, 1, 1500},
      {u"JIDX-SSB"_s, u"JA1ABC"_s, u"prefecture"_s, 10, 17},
      {u"JIDX-SSB"_s, u"JD1ABC"_s, u"prefecture"_s, 48, 50},
      {u"JIDX-SSB"_s, u"JA8XYZ"_s, u"prefecture"_s, 1, 1},
      {u"JIDX-SSB"_s, u"7K4ABC"_s, u"prefecture"_s, 2, 7},  // first digit: 7
      {u"JIDX-SSB"_s, u"DL1ABC"_s, u"cqZone"_s, 1, 40},
      {u"JIDX-SSB"_s, u""_s, u"cqZone"_s, 1, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contest.toStdString() + " " + c.callsign.toStdString());
    const MyExchangePlan plan = planOf(c.contest, c.callsign);
    EXPECT_FALSE(plan.serialOnly());
    EXPECT_EQ(plan.serialWidth(), 3);
    // Stops here if the list is empty, because first() needs at least one element.
    ASSERT_EQ(plan.fields().size(), 1);
    const StationExchangeField& field = plan.fields().first();
    EXPECT_EQ(field.key(), c.fieldKey);
    EXPECT_EQ(field.min(), c.min);
    EXPECT_EQ(field.max(), c.max);
  }
  // CQ WPX stands outside the table because its plan has no field to inspect, only the serial
  // number.
  const MyExchangePlan wpx = planOf(u"CQ-WPX"_s, u"DL1ABC"_s);
  EXPECT_TRUE(wpx.serialOnly());
  EXPECT_TRUE(wpx.fields().isEmpty());
  EXPECT_EQ(wpx.serialWidth(), 3);
}

TEST_F(ContestDefinitionTest, ExchangeFieldsDescribeThemselves) {
  const struct {
    StationExchangeField field;
    QString key, label;
    bool numeric;
    std::optional<int> min, max;
    int padWidth;
    std::optional<QString> hint;
    std::optional<QString> defaultForDl1abc;
  } rows[] = {
      {cqZoneField(), u"cqZone"_s, u"CQ Zone"_s, true, 1, 40, 2, std::nullopt, u"14"_s},
      {ituZoneField(), u"ituZone"_s, u"ITU Zone"_s, true, 1, 90, 2, std::nullopt, u"28"_s},
      {stateProvinceField(), u"stateProvince"_s, u"State/Province"_s, false, std::nullopt,
       std::nullopt, 0, u"Two-letter state or province code"_s, std::nullopt},
      {powerField(), u"power"_s, u"Power"_s, true, 1, 1500, 0, u"Transmitter output in watts"_s,
       std::nullopt},
      {prefectureField(10, 17), u"prefecture"_s, u"Prefecture"_s, true, 10, 17, 2,
       u"Prefecture number for your call area"_s, std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key.toStdString());
    EXPECT_EQ(r.field.key(), r.key);
    EXPECT_EQ(r.field.label(), r.label);
    EXPECT_EQ(r.field.numeric(), r.numeric);
    EXPECT_EQ(r.field.min(), r.min);
    EXPECT_EQ(r.field.max(), r.max);
    EXPECT_EQ(r.field.padWidth(), r.padWidth);
    EXPECT_EQ(r.field.hint(), r.hint);
    // Only the two zone fields can be derived from a callsign: DL1ABC gives CQ zone 14 and ITU
    // zone 28. QQ1ABC belongs to no known entity, so even those have no default.
    EXPECT_EQ(r.field.defaultFromCallsign(u"DL1ABC"_s, dxcc()), r.defaultForDl1abc);
    EXPECT_EQ(r.field.defaultFromCallsign(u"QQ1ABC"_s, dxcc()), std::nullopt);
  }
  // The check ignores case and surrounding spaces, but the code must be on the list; HI is not.
  EXPECT_TRUE(stateProvinceField().accepts(u" qc "));
  EXPECT_FALSE(stateProvinceField().accepts(u"HI"));
  EXPECT_TRUE(powerField().accepts(u"anything"));  // numbers are checked as numbers instead
}

// The entity is compared before the continent. DL1ABC working DL2XYZ therefore gets 0 although the
// continents match too, and two unknown stations get 0 because they share entity -1.
TEST_F(ContestDefinitionTest, CqWwPointsByEntityAndContinent) {
  const struct {
    QString station, worked;
    int points;
  } cases[] = {
      {u"DL1ABC"_s, u"DL2XYZ"_s, 0},  // same entity
      {u"DL1ABC"_s, u"F5ABC"_s, 1},   // same continent
      {u"DL1ABC"_s, u"W1AW"_s, 3},   {u"W1AW"_s, u"VE3ABC"_s, 1},
      {u"QQ1ABC"_s, u"QQ2XYZ"_s, 0},  // both unknown: entity -1 twice
      {u"QQ1ABC"_s, u"DL2XYZ"_s, 3},  // unknown continent is just another text
      {u""_s, u"DL2XYZ"_s, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numeric(u"CQ-WW-SSB"_s).pointsFor(worked(c.worked), dxcc(), c.station), c.points)
        << c.station.toStdString() << " works " << c.worked.toStdString();
  }
}

// Entities play no part here: DL1ABC working DL2XYZ earns 1, where CQ WW gives 0. Two unknown
// continents count as equal and earn 1; an unknown and a known one differ and earn 3.
TEST_F(ContestDefinitionTest, IaruPointsByContinent) {
  const struct {
    QString station, worked;
    int points;
  } cases[] = {
      {u"DL1ABC"_s, u"DL2XYZ"_s, 1}, {u"DL1ABC"_s, u"F5ABC"_s, 1},
      {u"DL1ABC"_s, u"JA1ABC"_s, 3}, {u"QQ1ABC"_s, u"QQ2XYZ"_s, 1},  // both continents unknown
      {u"QQ1ABC"_s, u"W1AW"_s, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numeric(u"IARU-HF"_s).pointsFor(worked(c.worked), dxcc(), c.station), c.points)
        << c.station.toStdString() << " works " << c.worked.toStdString();
  }
}

// Neither entity nor continent matters, and an unknown station such as QQ1ABC earns the same. The
// calls include the operator's own entity in both contests, which would show up any rule borrowed
// from CQ WW.
TEST_F(ContestDefinitionTest, ArrlDxAndJidxPointsAreFixed) {
  for (const QString& call : {u"DL2XYZ"_s, u"W1AW"_s, u"QQ1ABC"_s, u"JA1ABC"_s}) {
    EXPECT_EQ(numeric(u"ARRL-DX"_s).pointsFor(worked(call), dxcc(), u"DL1ABC"_s), 3);
    EXPECT_EQ(numeric(u"JIDX-SSB"_s).pointsFor(worked(call), dxcc(), u"JA1ABC"_s), 1);
  }
}

}  // namespace
}  // namespace voxpile
