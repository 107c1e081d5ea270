/*
 * Pins down the exact text that AppLogPrinter makes from a log event: one main line with
 * timestamp, level, category, quoted message and key=value fields, followed by indented error and
 * stack trace lines when the event has them. Small helpers build events with a fixed time, so
 * whole lines can be compared literally. Several checks cut the line at fixed columns, so a change
 * to the width of the timestamp, level or category moves those offsets too.
 */
#include "logging/log_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QVariantHash>
#include <QVariantMap>
#include <chrono>
#include <limits>

namespace voxpile {
namespace {

using namespace std::chrono;
using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;

// 2024-03-05 07:08:09 UTC plus the given microseconds.
LogTimestamp at(int micros) {
  return sys_days{year{2024} / March / 5} + hours{7} + minutes{8} + seconds{9} +
         microseconds{micros};
}

LogEvent event(LogLevel level, QString category, QString message, LogFields fields = {}) {
  LogEvent e;
  e.level = level;
  // 12000 microseconds are 12 ms with no remainder, so lines from this helper have the short
  // timestamp ending in .012Z.
  e.time = at(12000);
  e.message = {std::move(category), std::move(message), std::move(fields)};
  return e;
}

QString mainLine(const LogEvent& e) { return AppLogPrinter().format(e).first(); }

// The part of the main line after the timestamp, level and category.
QString tail(const LogFields& fields) {
  const QString line = mainLine(event(LogLevel::Info, u"test"_s, u"m"_s, fields));
  // Seven is the length of msg="m", so the result starts with the space before the first field, or
  // is empty if no field is written.
  return line.mid(line.indexOf(u"msg=\"m\"") + 7);
}

TEST(LogPrinter, WritesTimestampLevelCategoryAndMessage) {
  EXPECT_THAT(AppLogPrinter().format(event(LogLevel::Info, u"boot"_s, u"application ready"_s)),
              ElementsAre(u"2024-03-05T07:08:09.012Z INFO  boot      msg=\"application ready\""_s));
}

TEST(LogPrinter, TimestampShowsMicrosecondsOnlyWhenNotZero) {
  EXPECT_EQ(AppLogPrinter::timestamp(at(0)), u"2024-03-05T07:08:09.000Z"_s);
  EXPECT_EQ(AppLogPrinter::timestamp(at(12000)), u"2024-03-05T07:08:09.012Z"_s);
  // 12345 microseconds leave 345 beyond the full milliseconds, so all six digits appear; 12000
  // above leaves none and gets three.
  EXPECT_EQ(AppLogPrinter::timestamp(at(12345)), u"2024-03-05T07:08:09.012345Z"_s);
  EXPECT_EQ(AppLogPrinter::timestamp(at(1)), u"2024-03-05T07:08:09.000001Z"_s);
  EXPECT_EQ(AppLogPrinter::timestamp(LogTimestamp{}), u"1970-01-01T00:00:00.000Z"_s);
  EXPECT_EQ(AppLogPrinter::timestamp(sys_days{year{2031} / December / 31} + hours{23} +
                                     minutes{59} + seconds{59} + microseconds{999999}),
            u"2031-12-31T23:59:59.999999Z"_s);
}

TEST(LogPrinter, PadsLevelToFiveCharacters) {
  const std::pair<LogLevel, QString> cases[] = {
      {LogLevel::Trace, u" TRACE boot"_s}, {LogLevel::Debug, u" DEBUG boot"_s},
      {LogLevel::Info, u" INFO  boot"_s},  {LogLevel::Warning, u" WARN  boot"_s},
      {LogLevel::Error, u" ERROR boot"_s}, {LogLevel::Fatal, u" FATAL boot"_s},
  };
  for (const auto& [level, expected] : cases) {
    // The short timestamp takes 24 characters, so the slice starts at the space in front of the
    // level. INFO and WARN have one more space than the five-letter levels, which keeps the
    // category in the same column.
    EXPECT_EQ(mainLine(event(level, u"boot"_s, u"x"_s)).mid(24, expected.size()), expected);
  }
}

TEST(LogPrinter, PadsCategoryToTenCharactersAndKeepsAtLeastOneSpaceBeforeTheMessage) {
  // The ten columns include the space before the message: "boot" gets six spaces, while
  // "exactly10c" fills the width and gets one extra. Longer names are never cut, they just push
  // the message to the right.
  const std::pair<QString, QString> cases[] = {
      {u""_s, u"          msg="_s},
      {u"a"_s, u"a         msg="_s},
      {u"boot"_s, u"boot      msg="_s},
      {u"exactly10c"_s, u"exactly10c msg="_s},
      {u"contest.ans"_s, u"contest.ans msg="_s},
      {u"contest_run.single_call.states"_s, u"contest_run.single_call.states msg="_s},
  };
  for (const auto& [category, expected] : cases) {
    const QString line = mainLine(event(LogLevel::Warning, category, u"x"_s, {{u"k"_s, 1}}));
    // Column 31 is where the category begins: 24 for the timestamp, a space, five for the level
    // and another space.
    EXPECT_EQ(line.mid(31).toStdString(), (expected + u"\"x\" k=1"_s).toStdString());
    // Split on spaces, the line still gives timestamp, level, category and the two fields.
    if (!category.isEmpty()) {
      // An empty category leaves no part of its own in the split, so it can't give five.
      EXPECT_EQ(line.split(u' ', Qt::SkipEmptyParts).size(), 5) << line.toStdString();
    }
  }
}

TEST(LogPrinter, EscapesMessageOntoOneLine) {
  const QString line = mainLine(event(LogLevel::Info, u"x"_s, u"a\"b\\c\r\n"_s));
  // Quotes and backslashes are escaped, and the pair \r\n comes out as a single \n escape.
  EXPECT_TRUE(line.endsWith(u"msg=\"a\\\"b\\\\c\\n\""_s)) << line.toStdString();
  EXPECT_FALSE(line.contains(QLatin1Char('\n')));
  EXPECT_FALSE(line.contains(QLatin1Char('\r')));
}

TEST(LogPrinter, WritesFieldsInOrderAndOmitsNullOnes) {
  // An invalid variant drops its field altogether, key included. A null QString is still a string
  // value, so it is written as an empty pair of quotes.
  EXPECT_EQ(tail({{u"n"_s, 3},
                  {u"gone"_s, QVariant()},
                  {u"ok"_s, true},
                  {u"off"_s, false},
                  {u"name"_s, u"text"_s},
                  {u"empty"_s, QString()}}),
            u" n=3 ok=true off=false name=\"text\" empty=\"\""_s);
}

TEST(LogPrinter, WritesValuesByType) {
  // Numbers are written bare, while strings, lists and maps are quoted. 0.1f must print as 0.1,
  // without the extra digits that widening it to double would show. Inside a container strings
  // have no quotes of their own, an invalid variant becomes null instead of vanishing, and
  // escaping applies to the finished text, so q" turns into q\".
  const std::pair<QVariant, QString> cases[] = {
      {qint64(-9000000000), u"-9000000000"_s},
      {std::numeric_limits<quint64>::max(), u"18446744073709551615"_s},
      {1.5, u"1.5"_s},
      {0.1, u"0.1"_s},
      {0.1 + 0.2, u"0.30000000000000004"_s},
      {2.0, u"2"_s},
      {0.1f, u"0.1"_s},
      {u"say \"hi\"\n"_s, u"\"say \\\"hi\\\"\\n\""_s},
      {QStringList{u"a"_s, u"b"_s}, u"\"[a, b]\""_s},
      {QVariantList{1, u"x"_s, true, QVariant()}, u"\"[1, x, true, null]\""_s},
      {QVariantList{}, u"\"[]\""_s},
      {QVariantMap{{u"k"_s, u"v"_s}, {u"n"_s, 2}}, u"\"{k: v, n: 2}\""_s},
      {QVariantHash{{u"k"_s, QVariantList{1.5, u"q\""_s}}}, u"\"{k: [1.5, q\\\"]}\""_s},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(tail({{u"v"_s, value}}), u" v="_s + expected) << expected.toStdString();
  }
}

TEST(LogPrinter, AddsErrorAndIndentedTrimmedStackTraceLines) {
  LogEvent e = event(LogLevel::Error, u"net"_s, u"send failed"_s);
  e.error = u"timeout \"raw\""_s;
  // Blank lines around the trace disappear and a frame's own indentation is replaced by four
  // spaces. The error text above keeps its quotes unescaped, unlike the message.
  e.stackTrace = u"\n  #0 a()\n#1 b()\n\n"_s;
  const QStringList lines = AppLogPrinter().format(e);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].endsWith(u"msg=\"send failed\""_s));
  EXPECT_EQ(lines[1], u"    error: timeout \"raw\""_s);
  EXPECT_EQ(lines[2], u"    #0 a()"_s);
  EXPECT_EQ(lines[3], u"    #1 b()"_s);
}

TEST(LogPrinter, StackTraceWithoutErrorFollowsMainLine) {
  LogEvent e = event(LogLevel::Warning, u"net"_s, u"slow"_s);
  e.stackTrace = u"#0 a()"_s;
  const QStringList lines = AppLogPrinter().format(e);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[1], u"    #0 a()"_s);
}

}  // namespace
}  // namespace voxpile
