#include "training/log_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMap>

#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;

QDateTime utc(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

SessionLog wpxLog() {
  SessionLog log;
  log.contestId = u"CQ-WPX"_s;
  log.contestName = u"CQ WPX"_s;
  log.stationCallsign = u"W1AW"_s;
  log.startedAt = utc("2024-05-01T12:00:00.400Z");
  log.claimedScore = 6;
  log.runId = u"6f1c2a9e-3b7d-4c1e-9a55-0d2b8e7f4a10"_s;
  log.questionSeed = 12345;
  log.entries = {
      {.elapsedSeconds = 75, .call = u"K2XX"_s, .exchangeSent = u"001"_s,
       .exchangeReceived = u"015"_s},
      {.elapsedSeconds = 3659, .call = u"DL1ABC"_s, .exchangeSent = u"002"_s,
       .exchangeReceived = u"7"_s},
  };
  return log;
}

QStringList crlfLines(const QByteArray& bytes) {
  const QString text = QString::fromUtf8(bytes);
  EXPECT_TRUE(text.endsWith(u"\r\n"_s));
  // No bare LF and no bare CR anywhere.
  EXPECT_EQ(text.count(u'\n'), text.count(u"\r\n"_s));
  EXPECT_EQ(text.count(u'\r'), text.count(u"\r\n"_s));
  QStringList lines = text.split(u"\r\n"_s);
  lines.removeLast();
  return lines;
}

TEST(LogExportTest, CabrilloHeaderQsoLinesInTheTemplateColumnsAndEndOfLog) {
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

TEST(LogExportTest, ContestIdentifiersAreTheSponsorsStandardOnes) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"CQ-WPX", u"CQ-WPX-SSB"}, {u"CQ-WW-SSB", u"CQ-WW-SSB"}, {u"ARRL-DX", u"ARRL-DX-SSB"},
      {u"IARU-HF", u"IARU-HF"},   {u"JIDX-SSB", u"JIDX-SSB"},   {u"no-such-contest", u"CQ-WPX-SSB"},
  };
  for (const auto& [trainerId, standard] : cases) {
    SessionLog log = wpxLog();
    log.contestId = QString::fromUtf16(trainerId);
    EXPECT_EQ(standardContestId(log.contestId), QString::fromUtf16(standard));
    EXPECT_TRUE(QString::fromUtf8(writeCabrillo(log, u"x"_s))
                    .contains(u"\r\nCONTEST: "_s + QString::fromUtf16(standard) + u"\r\n"_s))
        << log.contestId.toStdString();
  }
  // Every contest of the trainer has its own identifier.
  QStringList ids;
  for (const ContestDefinition* definition : ContestRegistry::all()) {
    ids.append(standardContestId(definition->id()));
  }
  ids.removeDuplicates();
  EXPECT_EQ(ids.size(), ContestRegistry::all().size());
}

TEST(LogExportTest, ContactTimesCrossMidnightIntoTheNextDay) {
  SessionLog log = wpxLog();
  log.startedAt = utc("2024-12-31T23:59:00.000Z");
  log.entries = {{.elapsedSeconds = 90, .call = u"K2XX"_s, .exchangeSent = u"001"_s,
                  .exchangeReceived = u"1"_s}};
  const QString cabrillo = QString::fromUtf8(writeCabrillo(log, u"x"_s));
  EXPECT_TRUE(cabrillo.contains(u"QSO: 14200 PH 2025-01-01 0000 W1AW"_s)) << cabrillo.toStdString();
  const QByteArray adif = writeAdif(log, u"1"_s, utc("2025-01-02T00:00:00.000Z"));
  EXPECT_TRUE(adif.contains("<QSO_DATE:8>20250101 <TIME_ON:6>000030 ")) << adif.toStdString();
}

TEST(LogExportTest, CabrilloKeepsFieldsApartWhenAValueHoldsBlanks) {
  SessionLog log = wpxLog();
  log.entries = {{.elapsedSeconds = 0, .call = u"K2XX"_s, .exchangeSent = u"NY 5"_s,
                  .exchangeReceived = u" 14 "_s}};
  const QString text = QString::fromUtf8(writeCabrillo(log, u"x"_s));
  EXPECT_TRUE(text.contains(u"59 NY-5   K2XX           59 14\r\n"_s)) << text.toStdString();
}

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

TEST(LogExportTest, AdifHeaderAndOneRecordPerContactWithSerialsAsIntegers) {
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

TEST(LogExportTest, AdifExchangesOfOtherContestsAreStringsAndLengthsCountUtf8Bytes) {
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

TEST(LogExportTest, SuggestedFileNamesAreSafeAndCarryCallContestAndStart) {
  SessionLog log = wpxLog();
  log.stationCallsign = u"W1AW/P"_s;
  EXPECT_EQ(suggestedLogFileName(LogFormat::Cabrillo, log), u"W1AW-P-CQ-WPX-SSB-20240501-1200.log"_s);
  EXPECT_EQ(suggestedLogFileName(LogFormat::Adif, log), u"W1AW-P-CQ-WPX-SSB-20240501-1200.adi"_s);
  log.stationCallsign.clear();
  EXPECT_EQ(suggestedLogFileName(LogFormat::Adif, log), u"CQ-WPX-SSB-20240501-1200.adi"_s);
}

class SessionLogFromQsosTest : public BundledDxccTest {
 protected:
  static QsoTableData row(qint64 id, qint64 seconds, const QString& call, const QString& exchange,
                          const QString& station = u"W1AW"_s) {
    return {.id = id, .utcInSeconds = seconds, .runId = u"run"_s, .stationCallsign = station,
            .callsign = call, .callsignCorrect = call, .exchange = exchange,
            .exchangeCorrect = exchange};
  }
  static TrainingRunReview review(const QString& contestId) {
    return TrainingRunReview(
        {.metadata = TrainingRunMetadata({.runId = u"run"_s,
                                          .contestId = contestId,
                                          .contestName = ContestRegistry::byId(contestId).name(),
                                          .modeId = u"run"_s,
                                          .difficultyId = u"standard"_s,
                                          .questionSeed = 9,
                                          .audioSeed = 9,
                                          .appVersion = {},
                                          .startedAt = utc("2024-05-01T12:00:00.000Z")}),
         .endedAt = utc("2024-05-01T12:30:00.000Z"),
         .score = 42,
         .endReason = u"stopped"_s});
  }
};

TEST_F(SessionLogFromQsosTest, ContactsInLoggingOrderWithTheSerialEachOneSent) {
  const auto wpx = createContestType(ContestRegistry::byId(u"CQ-WPX"), dxcc(), u"W1AW"_s, {});
  // Read in another order; the duplicate (id 3) is in the log too and got its own serial.
  const QList<QsoTableData> rows = {row(3, 30, u"K2XX"_s, u"3"_s), row(1, 10, u"K2XX"_s, u"1"_s),
                                    row(2, 20, u"N2QQ"_s, u"2"_s)};
  const SessionLog log = sessionLogFromQsos(review(u"CQ-WPX"_s), rows, *wpx, u"NOCALL"_s);
  EXPECT_EQ(log.stationCallsign, u"W1AW"_s);
  EXPECT_EQ(log.claimedScore, 42);
  EXPECT_EQ(log.contestId, u"CQ-WPX"_s);
  ASSERT_EQ(log.entries.size(), 3);
  EXPECT_EQ(log.entries[0].call, u"K2XX"_s);
  EXPECT_EQ(log.entries[0].exchangeSent, u"001"_s);
  EXPECT_EQ(log.entries[0].exchangeReceived, u"1"_s);
  EXPECT_EQ(log.entries[1].exchangeSent, u"002"_s);
  EXPECT_EQ(log.entries[2].exchangeSent, u"003"_s);
  EXPECT_EQ(log.entries[2].elapsedSeconds, 30);
}

TEST_F(SessionLogFromQsosTest, ZoneContestsSendTheStationsZoneAndAMissingCallFallsBack) {
  // W1AW is in CQ zone 5: the CQ WW exchange sent is "05".
  const auto ww = createContestType(ContestRegistry::byId(u"CQ-WW-SSB"), dxcc(), u"W1AW"_s, {});
  const SessionLog log = sessionLogFromQsos(
      review(u"CQ-WW-SSB"_s), {row(1, 10, u"JA1XX"_s, u"25"_s, u""_s)}, *ww, u"W1AW"_s);
  EXPECT_EQ(log.stationCallsign, u"W1AW"_s);
  ASSERT_EQ(log.entries.size(), 1);
  EXPECT_EQ(log.entries[0].exchangeSent, u"05"_s);
  EXPECT_EQ(log.entries[0].exchangeReceived, u"25"_s);
}

}  // namespace
}  // namespace voxpile
