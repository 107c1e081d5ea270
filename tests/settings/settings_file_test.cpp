// The settings file's text reads back as the values it was written from, kinds included.
#include "settings/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

QString loneSurrogate(char16_t unit) { return QString(QChar(unit)); }

// A failed decode is reported with the parser's message and the text, then gives an empty map, so
// the caller goes on to its own comparison.
SettingValues decoded(const QByteArray& json) {
  QString error;
  const std::optional<SettingValues> values = SettingsFile::decode(json, &error);
  EXPECT_TRUE(values.has_value()) << error.toStdString() << "\n" << json.toStdString();
  return values.value_or(SettingValues{});
}

TEST(SettingsFileTest, KeysAndTextsWithAByteOrderMarkOrALoneSurrogateComeBack) {
  const struct {
    QString text;
    const char* escaped;  // how the file holds it
  } cases[] = {
      {u"\uFEFFJA1ABC"_s, R"("\ufeffJA1ABC")"},
      {u"JA1\uFEFF"_s, R"("JA1\ufeff")"},
      {loneSurrogate(0xDC00), R"("\udc00")"},
      {loneSurrogate(0xD83D) + u"x"_s, R"("\ud83dx")"},
      {u"x"_s + loneSurrogate(0xDFFF), R"("x\udfff")"},
      // A whole pair is written as the character it makes.
      {u"\U0001F600"_s, "\"\xF0\x9F\x98\x80\""},
      {u"tab\there \"quoted\" \\ \u0001 \u00e9"_s, R"("tab\there \"quoted\" \\ \u0001 )"
                                                   "\xC3\xA9\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    // Puts the same text in each place a string can occur: as a key, a plain value, a list entry,
    // and both key and element inside nested JSON.
    const SettingValues values = {
        {c.text, c.text},
        {u"list"_s, QStringList{c.text, u"b"_s}},
        {u"other"_s, QJsonValue(QJsonObject{{c.text, QJsonArray{c.text, 1}}})},
    };
    const QByteArray json = SettingsFile::encode(values);
    EXPECT_THAT(json.toStdString(), ::testing::HasSubstr(c.escaped));
    EXPECT_EQ(decoded(json), values) << json.toStdString();
  }
}

TEST(SettingsFileTest, ANumberWithAFractionReadsAsARealNumberHoweverItIsWritten) {
  // A fraction or an exponent makes a real number, so 1e3 is 1000.0 although it is whole. Plain
  // digits make a qint64 as long as they fit: 9223372036854775807 does, and one more becomes a
  // double.
  const struct {
    const char* literal;
    SettingValue value;
  } cases[] = {
      {".0", 0.0},
      {".5", 0.5},
      {"-.0", -0.0},
      {"1.", 1.0},
      {"3.0", 3.0},
      {"1e3", 1000.0},
      {"1E+0", 1.0},
      {"-2.50", -2.5},
      {"0", qint64{0}},
      {"-7", qint64{-7}},
      {"9223372036854775807", qint64{9223372036854775807}},
      {"9223372036854775808", 9223372036854775808.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    // The second member shows that reading goes on correctly after the number, even after one
    // ending in a bare point.
    const QByteArray json = QByteArray(R"({"a": )") + c.literal + R"(, "b": "x"})";
    const SettingValues values = decoded(json);
    ASSERT_TRUE(values.contains(u"a"_s));
    // Compares the kind alone, so a mix-up of 3 and 3.0 shows up as such.
    EXPECT_EQ(values.value(u"a"_s).index(), c.value.index());
    EXPECT_EQ(values.value(u"a"_s), c.value);
    // Written again, the value keeps its kind.
    EXPECT_EQ(decoded(SettingsFile::encode(values)), values);
  }
}

}  // namespace
}  // namespace voxpile
