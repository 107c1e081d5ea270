// The table of export formats: what each row offers agrees with the file its writer makes.
#include "training/log_formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "training/session_log_samples.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace logtest;

const LogFormat& formatNamed(QStringView name) {
  for (const LogFormat& format : logFormats()) {
    if (format.name == name) return format;
  }
  throw std::runtime_error("no such export format");
}

TEST(LogFormatsTest, CabrilloThenAdifLeadTheMenuWithTheExtensionsContestSoftwareExpects) {
  // The end-to-end run picks them by their place in the menu: a new format goes after them.
  ASSERT_GE(logFormats().size(), 2u);
  QStringList offered;
  for (const LogFormat& format : logFormats().first(2)) {
    offered.append(u"%1 %2 %3"_s.arg(format.name, format.extension, format.menuLabel));
  }
  EXPECT_THAT(offered, ::testing::ElementsAre(u"Cabrillo .log Cabrillo 3.0 (.log)\u2026"_s,
                                              u"ADIF .adi ADIF 3.1 (.adi)\u2026"_s));
  // The Cabrillo header names the program that made the file.
  const QByteArray cabrillo =
      formatNamed(u"Cabrillo").write(wpxLog(), u"1.2.3"_s, utc("2024-05-01T14:30:05.000Z"));
  EXPECT_TRUE(cabrillo.contains("\r\nCREATED-BY: Voxpile 1.2.3\r\n")) << cabrillo.toStdString();
}

TEST(LogFormatsTest, EveryFormatWritesEachContactInCrLfLinesAndOffersItsOwnExtension) {
  const SessionLog log = wpxLog();
  for (const LogFormat& format : logFormats()) {
    SCOPED_TRACE(format.name.toString().toStdString());
    ASSERT_NE(format.write, nullptr);
    const QString text = crlfLines(format.write(log, u"1.2.3"_s, utc("2024-05-01T14:30:05.000Z")))
                             .join(u'\n');
    for (const SessionLogEntry& entry : log.entries) EXPECT_TRUE(text.contains(entry.call));
    const QString extension = format.extension.toString();
    EXPECT_TRUE(extension.startsWith(u'.'));
    EXPECT_TRUE(suggestedLogFileName(format, log).endsWith(extension));
    EXPECT_TRUE(format.fileFilter.contains(u"*"_s + extension));
    EXPECT_TRUE(format.menuLabel.startsWith(format.name));
    EXPECT_TRUE(format.menuLabel.contains(u"("_s + extension + u")"_s));
  }
  // Notices and log lines tell the formats apart by name, the files by extension.
  QStringList names;
  QStringList extensions;
  for (const LogFormat& format : logFormats()) {
    names.append(format.name.toString());
    extensions.append(format.extension.toString());
  }
  EXPECT_EQ(names.removeDuplicates(), 0);
  EXPECT_EQ(extensions.removeDuplicates(), 0);
}

TEST(LogFormatsTest, SuggestedFileNamesAreSafeAndCarryCallContestAndStart) {
  SessionLog log = wpxLog();
  log.stationCallsign = u"W1AW/P"_s;
  EXPECT_EQ(suggestedLogFileName(formatNamed(u"Cabrillo"), log),
            u"W1AW-P-CQ-WPX-SSB-20240501-1200.log"_s);
  EXPECT_EQ(suggestedLogFileName(formatNamed(u"ADIF"), log),
            u"W1AW-P-CQ-WPX-SSB-20240501-1200.adi"_s);
  log.stationCallsign.clear();
  EXPECT_EQ(suggestedLogFileName(formatNamed(u"ADIF"), log), u"CQ-WPX-SSB-20240501-1200.adi"_s);
}

}  // namespace
}  // namespace voxpile
