/*
 * Checks what the Cabrillo and ADIF writers share: the contest identifiers, the contact times, and
 * the building of a session log from stored contacts. The first tests change a sample log and look
 * for exact text in the output. The later ones go from database rows and a contest type to a log,
 * covering order, sent exchange and station call.
 */
#include "training/log_export.h"

#include <gtest/gtest.h>

#include "contest_type/bundled_dxcc.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "training/adif_log.h"
#include "training/cabrillo_log.h"
#include "training/session_log_samples.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace logtest;

TEST(LogExportTest, ContestIdentifiersAreTheSponsorsStandardOnes) {
  // An id the trainer does not know falls back to the CQ WPX identifier.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"CQ-WPX", u"CQ-WPX-SSB"}, {u"CQ-WW-SSB", u"CQ-WW-SSB"}, {u"ARRL-DX", u"ARRL-DX-SSB"},
      {u"IARU-HF", u"IARU-HF"},   {u"JIDX-SSB", u"JIDX-SSB"},   {u"no-such-contest", u"CQ-WPX-SSB"},
  };
  for (const auto& [trainerId, standard] : cases) {
    SessionLog log = wpxLog();
    log.contestId = QString::fromUtf16(trainerId);
    EXPECT_EQ(standardContestId(log.contestId), QString::fromUtf16(standard));
    // The line breaks on both sides make the whole line match, so "ARRL-DX" alone would not pass
    // for "ARRL-DX-SSB".
    EXPECT_TRUE(QString::fromUtf8(writeCabrillo(log, u"x"_s))
                    .contains(u"\r\nCONTEST: "_s + QString::fromUtf16(standard) + u"\r\n"_s))
        << log.contestId.toStdString();
  }
  // Every contest of the trainer has its own identifier.
  QStringList ids;
  // A contest added without its own identifier would get the fallback and collide with CQ-WPX,
  // leaving fewer ids than contests.
  for (const ContestDefinition* definition : ContestRegistry::all()) {
    ids.append(standardContestId(definition->id()));
  }
  ids.removeDuplicates();
  EXPECT_EQ(ids.size(), ContestRegistry::all().size());
}

TEST(LogExportTest, ContactTimesCrossMidnightIntoTheNextDay) {
  SessionLog log = wpxLog();
  log.startedAt = utc("2024-12-31T23:59:00.000Z");
  // 23:59:00 plus 90 s is 00:00:30 on 1 January. Cabrillo drops the seconds and shows 0000, ADIF
  // keeps them as 000030, and both must move the date into the new year.
  log.entries = {{.elapsedSeconds = 90, .call = u"K2XX"_s, .exchangeSent = u"001"_s,
                  .exchangeReceived = u"1"_s}};
  const QString cabrillo = QString::fromUtf8(writeCabrillo(log, u"x"_s));
  EXPECT_TRUE(cabrillo.contains(u"QSO: 14200 PH 2025-01-01 0000 W1AW"_s)) << cabrillo.toStdString();
  const QByteArray adif = writeAdif(log, u"1"_s, utc("2025-01-02T00:00:00.000Z"));
  EXPECT_TRUE(adif.contains("<QSO_DATE:8>20250101 <TIME_ON:6>000030 ")) << adif.toStdString();
}

class SessionLogFromQsosTest : public BundledDxccTest {
 protected:
  // Builds a contact copied without errors: the logged call and exchange equal the correct ones.
  static QsoTableData row(qint64 id, qint64 seconds, const QString& call, const QString& exchange,
                          const QString& station = u"W1AW"_s) {
    return {.id = id, .utcInSeconds = seconds, .runId = u"run"_s, .stationCallsign = station,
            .callsign = call, .callsignCorrect = call, .exchange = exchange,
            .exchangeCorrect = exchange};
  }
};

TEST_F(SessionLogFromQsosTest, ContactsInLoggingOrderWithTheSerialEachOneSent) {
  const auto wpx = createContestType(ContestRegistry::byId(u"CQ-WPX"), dxcc(), u"W1AW"_s, {});
  // Read in another order; the duplicate (id 3) is in the log too and got its own serial.
  const QList<QsoTableData> rows = {row(3, 30, u"K2XX"_s, u"3"_s), row(1, 10, u"K2XX"_s, u"1"_s),
                                    row(2, 20, u"N2QQ"_s, u"2"_s)};
  // The last argument is the fallback station call. The rows name W1AW, so "NOCALL" must not
  // appear in the log.
  const SessionLog log = sessionLogFromQsos(review(u"run"_s, u"CQ-WPX"_s), rows, *wpx, u"NOCALL"_s);
  EXPECT_EQ(log.stationCallsign, u"W1AW"_s);
  EXPECT_EQ(log.claimedScore, 42);
  EXPECT_EQ(log.contestId, u"CQ-WPX"_s);
  ASSERT_EQ(log.entries.size(), 3);
  EXPECT_EQ(log.entries[0].call, u"K2XX"_s);
  // The sent serial is padded to three digits, while the received one stays as logged.
  EXPECT_EQ(log.entries[0].exchangeSent, u"001"_s);
  EXPECT_EQ(log.entries[0].exchangeReceived, u"1"_s);
  EXPECT_EQ(log.entries[1].exchangeSent, u"002"_s);
  EXPECT_EQ(log.entries[2].exchangeSent, u"003"_s);
  // The row listed first ends up last, with serial 003, since serials follow logging order and not
  // the order of reading.
  EXPECT_EQ(log.entries[2].elapsedSeconds, 30);
}

TEST_F(SessionLogFromQsosTest, ZoneContestsSendTheStationsZoneAndAMissingCallFallsBack) {
  // W1AW is in CQ zone 5: the CQ WW exchange sent is "05".
  const auto ww = createContestType(ContestRegistry::byId(u"CQ-WW-SSB"), dxcc(), u"W1AW"_s, {});
  // The sent exchange comes from the contest type made for W1AW, and the received one from the
  // row. Having 05 and 25 differ shows that they are not swapped.
  const SessionLog log = sessionLogFromQsos(
      review(u"run"_s, u"CQ-WW-SSB"_s), {row(1, 10, u"JA1XX"_s, u"25"_s, u""_s)}, *ww, u"W1AW"_s);
  EXPECT_EQ(log.stationCallsign, u"W1AW"_s);
  ASSERT_EQ(log.entries.size(), 1);
  EXPECT_EQ(log.entries[0].exchangeSent, u"05"_s);
  EXPECT_EQ(log.entries[0].exchangeReceived, u"25"_s);
}

}  // namespace
}  // namespace voxpile
