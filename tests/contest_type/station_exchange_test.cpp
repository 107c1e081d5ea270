/*
 * Follows the operator's own contest exchange from stored settings to the text that is sent. A
 * config maps field keys to text and is kept as JSON; the contest's plan, picked by callsign, says
 * which fields are needed. Validation walks that plan and reports the first field that fails,
 * while the builder formats the plan's values and joins them. In both, a stored value goes before
 * one derived from the callsign. The fixtures take their plans from the contest registry with the
 * bundled DXCC table, so the cases pin the contest definitions as well as the helpers.
 */
#include "contest_type/station_exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "contest_type/arrl_dx_definition.h"
#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "contest_type/station_exchange_builder.h"
#include "contest_type/station_exchange_config.h"
#include "contest_type/station_exchange_fields.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Builds the map directly instead of through withValue, which would trim the texts and drop blank
// ones. If a key is given twice, the later value wins.
StationExchangeConfig configOf(std::initializer_list<std::pair<QString, QString>> values) {
  QMap<QString, QString> map;
  for (const auto& [key, value] : values) map.insert(key, value);
  return StationExchangeConfig(map);
}

TEST(StationExchangeNumbers, FormatExchangeNumber) {
  // Text is trimmed and stripped of leading zeros before it is padded, so "0007" at width 3
  // becomes "7" and then "007". The width is a minimum: "1234" is not cut. Width 0 strips without
  // padding, blank text stays empty instead of turning into zeros, and letters are padded too, as
  // "N" to "00N".
  const struct {
    QString text;
    int width;
    QString expected;
  } cases[] = {
      {u"7"_s, 3, u"007"_s},   {u"0007"_s, 3, u"007"_s}, {u"1234"_s, 3, u"1234"_s},
      {u"0"_s, 2, u"00"_s},    {u"000"_s, 0, u"0"_s},    {u"NY"_s, 2, u"NY"_s},
      {u" 7 "_s, 3, u"007"_s}, {u"   "_s, 3, u""_s},     {u""_s, 2, u""_s},
      {u"05"_s, 0, u"5"_s},    {u"N"_s, 3, u"00N"_s},    {u"100"_s, 0, u"100"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatExchangeNumber(c.text, c.width), c.expected)
        << '"' << c.text.toStdString() << "\" width " << c.width;
  }
}

TEST(StationExchangeNumbers, StripLeadingZerosNeitherTrimsNorChangesCase) {
  // Zeros go only while they lead and something is left after them: "000" keeps its last zero, and
  // in " 07" the blank comes first, so nothing is stripped.
  const struct {
    QString text, expected;
  } cases[] = {
      {u"007"_s, u"7"_s},   {u"000"_s, u"0"_s}, {u"0"_s, u"0"_s},     {u"05A"_s, u"5A"_s},
      {u"A05"_s, u"A05"_s}, {u""_s, u""_s},     {u" 07"_s, u" 07"_s}, {u"0ny"_s, u"ny"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stripLeadingZeros(c.text), c.expected) << '"' << c.text.toStdString() << '"';
  }
}

TEST(StationExchangeConfigJson, DecodesOnlyTextEntriesOfAValuesObject) {
  // Text that is no JSON, a top level that is no object and a "values" that is no object each give
  // an empty config, not an error. Inside "values" the entries are judged one by one: the number,
  // the null and the nested object are dropped, while "a" and "g" survive.
  const struct {
    QString text;
    StationExchangeConfig expected;
  } cases[] = {
      {u""_s, {}},
      {u"not json"_s, {}},
      {u"[1, 2]"_s, {}},
      {u"{}"_s, {}},
      {uR"({"values": 5})"_s, {}},
      {uR"({"values": ["14"]})"_s, {}},
      {uR"({"values": {"cqZone": "14"}, "other": 1})"_s, configOf({{u"cqZone"_s, u"14"_s}})},
      {uR"({"values": {"a": "1", "b": 2, "c": null, "d": {"e": "f"}, "g": " x "}})"_s,
       configOf({{u"a"_s, u"1"_s}, {u"g"_s, u" x "_s}})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StationExchangeConfig::fromJsonText(c.text), c.expected) << c.text.toStdString();
  }
  const QJsonObject object =
      QJsonDocument::fromJson(R"({"values": {"power": "100", "n": 1}})").object();
  EXPECT_EQ(StationExchangeConfig::fromJson(object), configOf({{u"power"_s, u"100"_s}}));
}

TEST(StationExchangeConfigJson, EncodesAsAValuesObjectAndReadsBack) {
  const StationExchangeConfig config = configOf({{u"power"_s, u"100"_s}, {u"cqZone"_s, u"14"_s}});
  // Keys come out sorted, here cqZone before power although power was given first, so the text can
  // be compared exactly.
  EXPECT_EQ(config.toJsonText(), uR"({"values":{"cqZone":"14","power":"100"}})"_s);
  EXPECT_EQ(StationExchangeConfig::fromJsonText(config.toJsonText()), config);
  EXPECT_EQ(StationExchangeConfig::fromJson(config.toJson()), config);
  // An empty config still writes the "values" object, not an empty text.
  EXPECT_EQ(StationExchangeConfig().toJsonText(), uR"({"values":{}})"_s);
}

TEST(StationExchangeConfigValues, WithValueTrimsStoresAndRemoves) {
  const StationExchangeConfig original = configOf({{u"cqZone"_s, u"14"_s}, {u"power"_s, u"100"_s}});
  EXPECT_EQ(original[u"cqZone"_s], u"14"_s);
  // A key that is not stored gives no value, which differs from an empty text.
  EXPECT_EQ(original[u"ituZone"_s], std::nullopt);

  const StationExchangeConfig set = original.withValue(u"cqZone"_s, u" 5 "_s);
  EXPECT_EQ(set, configOf({{u"cqZone"_s, u"5"_s}, {u"power"_s, u"100"_s}}));
  EXPECT_EQ(original[u"cqZone"_s], u"14"_s);  // a change is a new value

  // A value that is blank after trimming removes its key, so clearing an input field brings the
  // default back into play.
  EXPECT_EQ(original.withValue(u"cqZone"_s, u"   "_s), configOf({{u"power"_s, u"100"_s}}));
  // Removing a key that was never stored changes nothing.
  EXPECT_EQ(original.withValue(u"ituZone"_s, u""_s), original);
  EXPECT_EQ(StationExchangeConfig().withValue(u"cqZone"_s, u" 14 "_s),
            configOf({{u"cqZone"_s, u"14"_s}}));
}

TEST(StationExchangeConfigValues, StoredTextWithOneValueChanged) {
  const QString stored = uR"({"values":{"cqZone":"14","power":"100"}})"_s;
  EXPECT_EQ(stationExchangeJsonWithValue(stored, u"power"_s, u"  "_s),
            uR"({"values":{"cqZone":"14"}})"_s);
  EXPECT_EQ(stationExchangeJsonWithValue(stored, u"power"_s, u" 400"_s),
            uR"({"values":{"cqZone":"14","power":"400"}})"_s);
  // A stored text that does not decode is overwritten.
  EXPECT_EQ(stationExchangeJsonWithValue(u"{broken"_s, u"power"_s, u"100"_s),
            uR"({"values":{"power":"100"}})"_s);
  // Neither a null stored text nor a blank value is an error: the result is the encoded empty
  // config.
  EXPECT_EQ(stationExchangeJsonWithValue(QString(), u"power"_s, u""_s), uR"({"values":{}})"_s);
}

class StationExchangeValidation : public BundledDxccTest {
 protected:
  static std::optional<QString> validate(const QString& contestId, const QString& callsign,
                                         const StationExchangeConfig& config) {
    // The callsign is used twice: here it picks the fields of the plan, and below it supplies
    // defaults such as CQ zone 14 for DL1ABC. Both steps need the same one.
    const MyExchangePlan plan = ContestRegistry::byId(contestId).myExchangePlan(dxcc(), callsign);
    return validateStationExchange(config, dxcc(), plan, callsign);
  }
};

TEST_F(StationExchangeValidation, ReportsTheFirstProblemOrNone) {
  // An empty optional means that the config is valid; otherwise the result is the message for the
  // user.
  const auto ok = std::optional<QString>();
  // Numbers fail in two ways. "abc", "1.5" and "x5" are not whole numbers and get the "valid"
  // message, while the long run of nines is all digits and is reported as out of range although it
  // fits no integer type. Leading zeros and outer blanks do no harm, so "0100" counts as 100. Keys
  // outside the plan are ignored: a stored state does not satisfy DL1ABC, who needs a power, and a
  // garbage zone does not disturb CQ WPX.
  const struct {
    QString contest, callsign;
    StationExchangeConfig config;
    std::optional<QString> expected;
  } cases[] = {
      // ARRL DX as a US station: a state or province code is needed, upper case not.
      {u"ARRL-DX"_s, u"W1AW"_s, {}, u"Please set State/Province"_s},
      {u"ARRL-DX"_s, u"W1AW"_s, configOf({{u"stateProvince"_s, u"ZZ"_s}}),
       u"Please enter a valid State/Province"_s},
      {u"ARRL-DX"_s, u"W1AW"_s, configOf({{u"stateProvince"_s, u"ny"_s}}), ok},
      {u"ARRL-DX"_s, u"VE3ABC"_s, configOf({{u"stateProvince"_s, u"ON"_s}}), ok},
      // ARRL DX as a DX station: a power from 1 to 1500.
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u"2000"_s}}),
       u"Power must be between 1 and 1500"_s},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u"0"_s}}),
       u"Power must be between 1 and 1500"_s},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u"99999999999999999999999"_s}}),
       u"Power must be between 1 and 1500"_s},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u"abc"_s}}),
       u"Please enter a valid Power"_s},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u"1.5"_s}}),
       u"Please enter a valid Power"_s},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u"0100"_s}}), ok},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u" 1500 "_s}}), ok},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"stateProvince"_s, u"NY"_s}}), u"Please set Power"_s},
      // JIDX: the prefecture range of the call area.
      {u"JIDX-SSB"_s, u"JA1ABC"_s, configOf({{u"prefecture"_s, u"9"_s}}),
       u"Prefecture must be between 10 and 17"_s},
      {u"JIDX-SSB"_s, u"JA1ABC"_s, configOf({{u"prefecture"_s, u"17"_s}}), ok},
      {u"JIDX-SSB"_s, u"JA1ABC"_s, {}, u"Please set Prefecture"_s},
      {u"JIDX-SSB"_s, u"DL1ABC"_s, {}, ok},  // CQ zone from the callsign
      // Zones default from the callsign; a stored value wins and is checked.
      {u"CQ-WW-SSB"_s, u"DL1ABC"_s, {}, ok},
      {u"CQ-WW-SSB"_s, u""_s, {}, u"Please set CQ Zone"_s},
      {u"CQ-WW-SSB"_s, u""_s, configOf({{u"cqZone"_s, u"   "_s}}), u"Please set CQ Zone"_s},
      {u"CQ-WW-SSB"_s, u"DL1ABC"_s, configOf({{u"cqZone"_s, u"41"_s}}),
       u"CQ Zone must be between 1 and 40"_s},
      {u"IARU-HF"_s, u"DL1ABC"_s, configOf({{u"ituZone"_s, u"x5"_s}}),
       u"Please enter a valid ITU Zone"_s},
      {u"IARU-HF"_s, u"QQ1ABC"_s, {}, u"Please set ITU Zone"_s},
      // CQ WPX sends the serial number only.
      {u"CQ-WPX"_s, u""_s, {}, ok},
      {u"CQ-WPX"_s, u"DL1ABC"_s, configOf({{u"cqZone"_s, u"garbage"_s}}), ok},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate(c.contest, c.callsign, c.config), c.expected)
        << c.contest.toStdString() << ' ' << c.callsign.toStdString() << ' '
        << c.config.toJsonText().toStdString();
  }
}

TEST_F(StationExchangeValidation, FieldsAreCheckedInPlanOrder) {
  // Power comes before the zone here, so with both at fault the power is reported first. Once
  // power is 5, the check moves on to zone 99.
  const MyExchangePlan plan({powerField(), cqZoneField()});
  EXPECT_EQ(validateStationExchange(configOf({{u"cqZone"_s, u"99"_s}}), dxcc(), plan, u""_s),
            u"Please set Power"_s);
  EXPECT_EQ(validateStationExchange(configOf({{u"power"_s, u"5"_s}, {u"cqZone"_s, u"99"_s}}),
                                    dxcc(), plan, u""_s),
            u"CQ Zone must be between 1 and 40"_s);
}

TEST_F(StationExchangeValidation, ResolveExchangeValuePrefersTheStoredValue) {
  const StationExchangeField zone = cqZoneField();
  // The stored " 5 " comes back trimmed and beats the 14 that DL1ABC would give.
  EXPECT_EQ(resolveExchangeValue(zone, configOf({{u"cqZone"_s, u" 5 "_s}}), u"DL1ABC"_s, dxcc()),
            u"5"_s);
  // A blank stored value counts as missing, so the zone falls back to the callsign's 14.
  EXPECT_EQ(resolveExchangeValue(zone, configOf({{u"cqZone"_s, u" "_s}}), u"DL1ABC"_s, dxcc()),
            u"14"_s);
  EXPECT_EQ(resolveExchangeValue(zone, {}, u"QQ1ABC"_s, dxcc()), std::nullopt);
  // Power cannot be derived from a callsign, so without a stored value there is none, even for a
  // known entity.
  EXPECT_EQ(resolveExchangeValue(powerField(), {}, u"DL1ABC"_s, dxcc()), std::nullopt);
}

class StationExchangeBuilding : public BundledDxccTest {
 protected:
  static StationExchangeBuilder builderFor(const QString& contestId, const QString& callsign,
                                           const StationExchangeConfig& config) {
    // The plan and the audio pad width come from the same definition; mixing contests would pad
    // one contest's exchange to another's width.
    const ContestDefinition& definition = ContestRegistry::byId(contestId);
    return StationExchangeBuilder(definition.myExchangePlan(dxcc(), callsign), config, callsign,
                                  dxcc(), definition.audioPadWidth());
  }
};

TEST_F(StationExchangeBuilding, BuildMyExchange) {
  // The serial number shows up only in the CQ WPX rows, padded to three digits: 12 gives "012" and
  // 1000 stays whole. Zones and prefectures get two digits, so a stored "5" is sent as "05" and
  // "008" as "08". Power is stripped but not padded, which turns "0100" into "100".
  const struct {
    QString contest, callsign;
    StationExchangeConfig config;
    int serial;
    QString expected;
  } cases[] = {
      {u"CQ-WPX"_s, u"DL1ABC"_s, {}, 1, u"001"_s},
      {u"CQ-WPX"_s, u"DL1ABC"_s, configOf({{u"cqZone"_s, u"5"_s}}), 12, u"012"_s},
      {u"CQ-WPX"_s, u""_s, {}, 1000, u"1000"_s},
      {u"CQ-WW-SSB"_s, u"DL1ABC"_s, {}, 1, u"14"_s},
      {u"CQ-WW-SSB"_s, u"DL1ABC"_s, configOf({{u"cqZone"_s, u"5"_s}}), 1, u"05"_s},
      {u"CQ-WW-SSB"_s, u"QQ1ABC"_s, {}, 1, u""_s},  // nothing known, nothing sent
      {u"IARU-HF"_s, u"JA1ABC"_s, {}, 7, u"45"_s},
      {u"IARU-HF"_s, u"JA1ABC"_s, configOf({{u"ituZone"_s, u"008"_s}}), 7, u"08"_s},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u"100"_s}}), 3, u"100"_s},
      {u"ARRL-DX"_s, u"DL1ABC"_s, configOf({{u"power"_s, u"0100"_s}}), 3, u"100"_s},
      {u"ARRL-DX"_s, u"W2ABC"_s, configOf({{u"stateProvince"_s, u"NY"_s}}), 3, u"NY"_s},
      {u"JIDX-SSB"_s, u"JA8XYZ"_s, configOf({{u"prefecture"_s, u"1"_s}}), 3, u"01"_s},
      {u"JIDX-SSB"_s, u"DL1ABC"_s, {}, 3, u"14"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(builderFor(c.contest, c.callsign, c.config).buildMyExchange(c.serial), c.expected)
        << c.contest.toStdString() << ' ' << c.callsign.toStdString() << ' ' << c.serial;
  }
}

TEST_F(StationExchangeBuilding, ValuesOfSeveralFieldsAreJoinedByOneBlankSkippingMissingOnes) {
  // No zone is stored, so 14 comes from DL1ABC; "0400" loses its zero and " ON " its blanks.
  const MyExchangePlan plan({cqZoneField(), powerField(), stateProvinceField()});
  const StationExchangeBuilder builder(
      plan, configOf({{u"power"_s, u"0400"_s}, {u"stateProvince"_s, u" ON "_s}}), u"DL1ABC"_s,
      dxcc(), 2);
  EXPECT_EQ(builder.buildMyExchange(1), u"14 400 ON"_s);
  // QQ1ABC has no known zone and no power is stored, so two of the three fields are missing. The
  // result must not start with the blanks that would have joined them.
  const StationExchangeBuilder partial(plan, configOf({{u"stateProvince"_s, u"ON"_s}}), u"QQ1ABC"_s,
                                       dxcc(), 2);
  EXPECT_EQ(partial.buildMyExchange(1), u"ON"_s);
}

TEST_F(StationExchangeBuilding, FormatExchangeForAudioPadsOnlyAllDigitExchanges) {
  // The text is trimmed first, then padded to the contest's width: three for CQ WPX, two for CQ
  // WW, while ARRL DX adds nothing and cuts "007" to "7". One character that is no decimal digit
  // turns padding off for the whole text, unlike formatExchangeNumber, which pads "N" as well.
  const struct {
    QString contest, exchange, expected;
  } cases[] = {
      {u"CQ-WPX"_s, u"7"_s, u"007"_s},      {u"CQ-WPX"_s, u" 12 "_s, u"012"_s},
      {u"CQ-WPX"_s, u"1234"_s, u"1234"_s},  {u"CQ-WW-SSB"_s, u"5"_s, u"05"_s},
      {u"ARRL-DX"_s, u"100"_s, u"100"_s},   {u"ARRL-DX"_s, u"NY"_s, u"NY"_s},
      {u"ARRL-DX"_s, u"007"_s, u"7"_s},     {u"IARU-HF"_s, u"08"_s, u"08"_s},
      {u"JIDX-SSB"_s, u" 5A "_s, u"5A"_s},  {u"JIDX-SSB"_s, u"  "_s, u""_s},
      {u"CQ-WW-SSB"_s, u"０5"_s, u"０5"_s},  // a full-width digit is not a decimal digit
  };
  for (const auto& c : cases) {
    // The config can stay empty because the exchange to format is passed in, not built from stored
    // values.
    EXPECT_EQ(builderFor(c.contest, u"DL1ABC"_s, {}).formatExchangeForAudio(c.exchange), c.expected)
        << c.contest.toStdString() << " \"" << c.exchange.toStdString() << '"';
  }
}

}  // namespace
}  // namespace voxpile
