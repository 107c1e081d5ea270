// The Cabrillo text of a session's log, line by line as a log checker reads it.
#include "training/cabrillo_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "training/session_log_samples.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace logtest;
using ::testing::ElementsAre;

TEST(CabrilloLogTest, HeaderQsoLinesInTheTemplateColumnsAndEndOfLog) {
  const QStringList lines = crlfLines(writeCabrillo(wpxLog(), u"Voxpile 1.2.3"_s));
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines.first(), u"START-OF-LOG: 3.0"_s);
  EXPECT_EQ(lines.last(), u"END-OF-LOG:"_s);
  EXPECT_THAT(lines, ::testing::IsSupersetOf({
                         u"CONTEST: CQ-WPX-SSB"_s,
                         u"CALLSIGN: W1AW"_s,
                         u"CATEGORY-OPERATOR: SINGLE-OP"_s,
                         u"CATEGORY-BAND: 20M"_s,
                         u"CATEGORY-MODE: SSB"_s,
                         u"CATEGORY-TRANSMITTER: ONE"_s,
                         u"CLAIMED-SCORE: 6"_s,
                         u"CREATED-BY: Voxpile 1.2.3"_s,
                     }));
  QStringList qsos;
  for (const QString& line : lines) {
    if (line.startsWith(u"QSO:"_s)) qsos.append(line);
  }
  // The template: QSO: freq mo date time call(13) rst(3) exch(6) call(13) rst(3) exch(6).
  // 12:00:00 + 75 s is 12:01 (seconds are dropped); + 3659 s is 13:00.
  EXPECT_THAT(qsos,
              ElementsAre(u"QSO: 14200 PH 2024-05-01 1201 W1AW           59 001    K2XX           59 015"_s,
                          u"QSO: 14200 PH 2024-05-01 1300 W1AW           59 002    DL1ABC         59 7"_s));
  // Every header line comes before the first QSO: line.
  EXPECT_EQ(lines.indexOf(qsos.first()), lines.size() - 1 - qsos.size());
}

TEST(CabrilloLogTest, KeepsFieldsApartWhenAValueHoldsBlanks) {
  SessionLog log = wpxLog();
  log.entries = {{.elapsedSeconds = 0, .call = u"K2XX"_s, .exchangeSent = u"NY 5"_s,
                  .exchangeReceived = u" 14 "_s}};
  const QString text = QString::fromUtf8(writeCabrillo(log, u"x"_s));
  EXPECT_TRUE(text.contains(u"59 NY-5   K2XX           59 14\r\n"_s)) << text.toStdString();
}

}  // namespace
}  // namespace voxpile
