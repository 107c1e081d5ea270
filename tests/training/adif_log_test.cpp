// The ADIF text of a session's log, read back field by field as an ADIF reader does.
#include "training/adif_log.h"

#include <gtest/gtest.h>

#include <QMap>

#include "training/session_log_samples.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace logtest;

// The fields of an ADIF text, read the way an ADIF reader does: "<NAME:LENGTH>" followed by
// LENGTH bytes of data. Records end at <EOR>; the header at <EOH>.
struct AdifFile {
  QByteArray headerText;
  QMap<QByteArray, QByteArray> header;
  QList<QMap<QByteArray, QByteArray>> records;
};

AdifFile parseAdif(const QByteArray& bytes) {
  AdifFile file;
  qsizetype at = 0;
  if (!bytes.startsWith('<')) {
    at = bytes.indexOf('<');
    file.headerText = bytes.left(at);
  }
  QMap<QByteArray, QByteArray> current;
  bool inHeader = !file.headerText.isEmpty();
  while ((at = bytes.indexOf('<', at)) >= 0) {
    const qsizetype close = bytes.indexOf('>', at);
    if (close < 0) break;
    const QList<QByteArray> spec = bytes.mid(at + 1, close - at - 1).split(':');
    const QByteArray name = spec[0].toUpper();
    if (name == "EOH") {
      file.header = current;
      current.clear();
      inHeader = false;
    } else if (name == "EOR") {
      file.records.append(current);
      current.clear();
    } else {
      const qsizetype length = spec.value(1).toLongLong();
      current.insert(name, bytes.mid(close + 1, length));
      at = close + 1 + length;
      continue;
    }
    at = close + 1;
  }
  EXPECT_FALSE(inHeader);
  EXPECT_TRUE(current.isEmpty()) << "fields after the last <EOR>";
  return file;
}

TEST(AdifLogTest, HeaderAndOneRecordPerContactWithSerialsAsIntegers) {
  const QByteArray bytes = writeAdif(wpxLog(), u"1.2.3"_s, utc("2024-05-01T14:30:05.000Z"));
  crlfLines(bytes);
  const AdifFile file = parseAdif(bytes);
  // A header must not start with "<", or readers take the file for one without a header.
  EXPECT_FALSE(file.headerText.isEmpty());
  EXPECT_EQ(file.header.value("ADIF_VER"), "3.1.4");
  EXPECT_EQ(file.header.value("CREATED_TIMESTAMP"), "20240501 143005");
  EXPECT_EQ(file.header.value("PROGRAMID"), "Voxpile");
  EXPECT_EQ(file.header.value("PROGRAMVERSION"), "1.2.3");
  ASSERT_EQ(file.records.size(), 2);
  const QMap<QByteArray, QByteArray>& first = file.records[0];
  EXPECT_EQ(first.value("CALL"), "K2XX");
  EXPECT_EQ(first.value("QSO_DATE"), "20240501");
  EXPECT_EQ(first.value("TIME_ON"), "120115");
  EXPECT_EQ(first.value("BAND"), "20m");
  EXPECT_EQ(first.value("FREQ"), "14.200");
  EXPECT_EQ(first.value("MODE"), "SSB");
  EXPECT_EQ(first.value("RST_SENT"), "59");
  EXPECT_EQ(first.value("RST_RCVD"), "59");
  EXPECT_EQ(first.value("STX"), "1");
  EXPECT_EQ(first.value("SRX"), "15");
  EXPECT_FALSE(first.contains("SRX_STRING"));
  EXPECT_EQ(first.value("CONTEST_ID"), "CQ-WPX-SSB");
  EXPECT_EQ(first.value("STATION_CALLSIGN"), "W1AW");
  EXPECT_EQ(file.records[1].value("TIME_ON"), "130059");
  EXPECT_EQ(file.records[1].value("SRX"), "7");
}

TEST(AdifLogTest, ExchangesOfOtherContestsAreStringsAndLengthsCountUtf8Bytes) {
  SessionLog log = wpxLog();
  log.contestId = u"ARRL-DX"_s;
  log.contestName = u"ARRL DX"_s;
  log.entries = {{.elapsedSeconds = 1, .call = u"OH2\u00C4"_s, .exchangeSent = u"MA"_s,
                  .exchangeReceived = u"100"_s},
                 {.elapsedSeconds = 2, .call = u"K2XX"_s, .exchangeSent = u"MA"_s,
                  .exchangeReceived = {}}};
  const QByteArray bytes = writeAdif(log, u"1"_s, utc("2024-05-01T14:30:05.000Z"));
  // "OH2Ä" is four characters but five bytes of UTF-8.
  EXPECT_TRUE(bytes.contains("<CALL:5>OH2\xC3\x84 ")) << bytes.toStdString();
  const AdifFile file = parseAdif(bytes);
  ASSERT_EQ(file.records.size(), 2);
  EXPECT_EQ(QString::fromUtf8(file.records[0].value("CALL")), u"OH2\u00C4"_s);
  EXPECT_EQ(file.records[0].value("STX_STRING"), "MA");
  EXPECT_EQ(file.records[0].value("SRX_STRING"), "100");
  EXPECT_FALSE(file.records[0].contains("STX"));
  EXPECT_EQ(file.records[0].value("CONTEST_ID"), "ARRL-DX-SSB");
  // Nothing logged: the field is left out rather than written empty.
  EXPECT_FALSE(file.records[1].contains("SRX_STRING"));
  EXPECT_FALSE(bytes.contains(":0>"));
}

}  // namespace
}  // namespace voxpile
