/*
 * Checks the summary of a finished run: how it is counted from logged contacts, how the hourly
 * rate follows from its duration, and how it is written to JSON and read back. Small builders
 * supply metadata, reviews and contact rows, so that a test states just the values it is about.
 * The decoding tests start from one minimal JSON entry and add, remove or replace single keys,
 * which separates what may be absent from what is required.
 */
#include "training/training_run_review.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "training/record_decode_error.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// The suffix of the text decides the time spec: "Z" gives UTC, while "+02:00" keeps its offset.
// The encoding test relies on this to hand over a start that is not in UTC.
QDateTime utc(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// The default start is a fixed instant, so two separate calls give equal metadata and can be
// compared.
TrainingRunMetadata metadata(const QDateTime& startedAt = utc("2024-05-01T12:00:00.250Z")) {
  return TrainingRunMetadata({.runId = u"6f1c2a9e-3b7d-4c1e-9a55-0d2b8e7f4a10"_s,
                              .contestId = u"CQ-WPX"_s,
                              .contestName = u"CQ WPX"_s,
                              .modeId = u"pileup"_s,
                              .difficultyId = u"advanced"_s,
                              .questionSeed = 42,
                              .audioSeed = 7,
                              .appVersion = {},
                              .startedAt = startedAt});
}

// Only the contact count and the two instants vary. The other counts are fixed and need not add
// up: the rate test also passes 0 contacts beside the 3 correct ones.
TrainingRunReview review(qint64 qsoCount, const QDateTime& startedAt, const QDateTime& endedAt) {
  return TrainingRunReview({.metadata = metadata(startedAt),
                            .endedAt = endedAt,
                            .qsoCount = qsoCount,
                            .correctCount = 3,
                            .callsignErrors = 1,
                            .exchangeErrors = 2,
                            .score = 1234,
                            .duplicateCount = 1,
                            .endReason = u"duration_elapsed"_s});
}

// Takes each logged value followed by the real one, first for the callsign and then for the
// exchange. A difference within a pair is what makes an error.
QsoTableData qso(qint64 id, const QString& logged, const QString& real, const QString& exchange,
                 const QString& exchangeReal, const QString& runId = u"run"_s) {
  QsoTableData row;
  row.id = id;
  row.runId = runId;
  row.callsign = logged;
  row.callsignCorrect = real;
  row.exchange = exchange;
  row.exchangeCorrect = exchangeReal;
  return row;
}

// In the second case "w1aw " is the same station as W1AW despite its case and trailing space, so
// three rows give two contacts and one duplicate. In the third, id 4 is judged first, and its 13
// against 12 is an exchange error that the correct row 5 cannot mend. In the last, DL1XX has both
// parts wrong, so two contacts carry three errors; the error counts therefore cannot be added up
// to get the number of wrong contacts.
TEST(TrainingRunReviewTest, FromQsosCountsUniqueContactsAndTheirErrors) {
  const struct {
    const char* name;
    QList<QsoTableData> qsos;
    qint64 qsoCount, duplicateCount, correctCount, callsignErrors, exchangeErrors;
  } cases[] = {
      {"no contacts", {}, 0, 0, 0, 0, 0},
      {"right, duplicate, wrong callsign",
       {qso(1, u"W1AW"_s, u"W1AW"_s, u"5"_s, u"5"_s), qso(2, u"w1aw "_s, u"W1AW"_s, u"6"_s, u"6"_s),
        qso(3, u"K2XY"_s, u"K2XX"_s, u"7"_s, u"7"_s)},
       2,
       1,
       1,
       1,
       0},
      // Only the first row of a station counts, even when a later one was right; rows arrive in
      // any order and are judged in id order.
      {"first of a station decides",
       {qso(5, u"K1ABC"_s, u"K1ABC"_s, u"12"_s, u"12"_s),
        qso(4, u"K1ABC"_s, u"K1ABC"_s, u"13"_s, u"12"_s)},
       1,
       1,
       0,
       0,
       1},
      {"wrong in both counts in both",
       {qso(1, u"DL1XX"_s, u"DL1XY"_s, u"1"_s, u"2"_s),
        qso(2, u"G4ABC"_s, u"G4ABC"_s, u"3"_s, u"4"_s)},
       2,
       0,
       0,
       1,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // fromQsos takes the end time from the clock itself, so the test can only bound it between two
    // readings.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const TrainingRunReview r = TrainingRunReview::fromQsos(u"stopped"_s, metadata(), c.qsos, 99);
    EXPECT_EQ(r.qsoCount(), c.qsoCount);
    EXPECT_EQ(r.duplicateCount(), c.duplicateCount);
    EXPECT_EQ(r.correctCount(), c.correctCount);
    EXPECT_EQ(r.callsignErrors(), c.callsignErrors);
    EXPECT_EQ(r.exchangeErrors(), c.exchangeErrors);
    EXPECT_EQ(r.score(), 99);
    EXPECT_EQ(r.endReason(), u"stopped"_s);
    EXPECT_EQ(r.metadata(), metadata());
    EXPECT_GE(r.endedAt(), before);
    EXPECT_LE(r.endedAt(), QDateTime::currentDateTimeUtc());
    // QDateTime compares instants whatever their time spec, so the comparisons above would also
    // pass for a local time.
    EXPECT_EQ(r.endedAt().timeSpec(), Qt::UTC);
  }
}

// The rate is contacts times 3600 divided by the whole seconds: 30 contacts in 1800 s give 60.
// With 1999 ms the divisor is 1, giving 3600, where the exact time would give about 1801.
TEST(TrainingRunReviewTest, RateIsCountedOverWholeSecondsOfTheDuration) {
  const QDateTime start = utc("2024-05-01T12:00:00.250Z");
  const struct {
    qint64 elapsedMs, qsos;
    double perHour;
  } cases[] = {
      {30 * 60 * 1000, 30, 60.0},
      {0, 0, 0.0},
      {999, 5, 0.0},      // the same second: under one second, no rate
      {1999, 1, 3600.0},  // 1.999 s counts as 1 s
      {-5000, 3, 0.0},    // a clock set back
      {3 * 3600 * 1000, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsedMs);
    const TrainingRunReview r = review(c.qsos, start, start.addMSecs(c.elapsedMs));
    // The duration itself keeps its milliseconds and its sign, even at -5000. Only the rate drops
    // the fraction and turns to zero when less than a second has passed.
    EXPECT_EQ(r.duration(), std::chrono::milliseconds(c.elapsedMs));
    EXPECT_DOUBLE_EQ(r.qsosPerHour(), c.perHour);
  }
}

TEST(TrainingRunReviewTest, EncodesTheKeysInTheirOrderWithUtcInstants) {
  // The start is given as 14:00 at two hours ahead of UTC and has to be written as 12:00 with a
  // "Z".
  const TrainingRunReview r =
      review(5, utc("2024-05-01T14:00:00.250+02:00"), utc("2024-05-01T12:30:01.000Z"));
  EXPECT_EQ(r.encode(),
            uR"({"runId":"6f1c2a9e-3b7d-4c1e-9a55-0d2b8e7f4a10","contestId":"CQ-WPX",)"
            uR"("contestName":"CQ WPX","modeId":"pileup","difficultyId":"advanced",)"
            uR"("questionSeed":42,"audioSeed":7,"appVersion":"",)"
            uR"("startedAt":"2024-05-01T12:00:00.250Z","endedAt":"2024-05-01T12:30:01.000Z",)"
            uR"("qsoCount":5,"correctCount":3,"callsignErrors":1,"exchangeErrors":2,"score":1234,)"
            uR"("duplicateCount":1,"endReason":"duration_elapsed"})"_s);
  EXPECT_EQ(r.toJson().value(u"startedAt"_s).toString(), u"2024-05-01T12:00:00.250Z"_s);
  // The metadata is not nested: its nine keys stand at the same level as the review's own eight.
  EXPECT_EQ(r.toJson().size(), 17);
}

TEST(TrainingRunReviewTest, DecodeGivesBackWhatEncodeWrote) {
  // One review carries times from the running clock and the other fixed ones, so the round trip is
  // also tried with arbitrary milliseconds.
  const TrainingRunReview made = TrainingRunReview::fromQsos(
      u"callsign_pool_exhausted"_s, metadata(QDateTime::currentDateTimeUtc().addSecs(-600)),
      {qso(1, u"W1AW"_s, u"W1AW"_s, u"1"_s, u"1"_s)}, 3);
  const TrainingRunReview fixed =
      review(5, utc("2024-05-01T12:00:00.250Z"), utc("2024-05-01T12:30:01.999Z"));
  for (const TrainingRunReview& original : {made, fixed}) {
    const TrainingRunReview decoded = TrainingRunReview::decode(original.encode());
    EXPECT_EQ(decoded, original);
    EXPECT_EQ(decoded.metadata().startedAt(), original.metadata().startedAt());
    EXPECT_EQ(decoded.endedAt(), original.endedAt());
    // Equal reviews could still be written differently, for instance if a time had kept another
    // offset, so the text is compared too.
    EXPECT_EQ(decoded.encode(), original.encode());
  }
}

// The closing brace is left off so that further keys can be appended. The seeds, the program
// version, the duplicate count and the end reason are absent, because decoding can do without
// them.
constexpr const char16_t* kMinimal =
    uR"({"runId":"r","contestId":"CQ-WPX","contestName":"CQ WPX","modeId":"run",)"
    uR"("difficultyId":"standard","startedAt":"2024-05-01T12:00:00.000Z",)"
    uR"("endedAt":"2024-05-01T12:10:00.000Z","qsoCount":4,"correctCount":3,)"
    uR"("callsignErrors":1,"exchangeErrors":0,"score":12)";

// The extra text has to bring its own leading comma, as it follows the last value directly.
QString minimal(const QString& extra = {}) { return QString::fromUtf16(kMinimal) + extra + u"}"_s; }

TEST(TrainingRunReviewTest, DecodeFillsTheOptionalAndLegacyKeys) {
  // A lone "seed" stands in for both the question seed and the audio seed.
  const TrainingRunReview legacy = TrainingRunReview::decode(minimal(u",\"seed\":99"_s));
  EXPECT_EQ(legacy.metadata().questionSeed(), 99);
  EXPECT_EQ(legacy.metadata().audioSeed(), 99);
  EXPECT_EQ(legacy.endReason(), u"stopped"_s);
  EXPECT_EQ(legacy.duplicateCount(), 0);
  EXPECT_EQ(legacy.metadata().appVersion(), QString());
  EXPECT_EQ(legacy.qsoCount(), 4);
  EXPECT_EQ(legacy.duration(), std::chrono::minutes(10));

  const TrainingRunReview bare = TrainingRunReview::decode(minimal());
  EXPECT_EQ(bare.metadata().questionSeed(), 0);
  EXPECT_EQ(bare.metadata().audioSeed(), 0);

  // The two seeds win over the legacy one, each on its own.
  const TrainingRunReview both =
      TrainingRunReview::decode(minimal(u",\"seed\":99,\"audioSeed\":7"_s));
  // No question seed was written, so it falls back to the legacy 99, while the audio seed keeps
  // its own 7.
  EXPECT_EQ(both.metadata().questionSeed(), 99);
  EXPECT_EQ(both.metadata().audioSeed(), 7);

  // Instants written with microseconds, or with an offset, are read as the same instant in UTC.
  QString micro = minimal();
  // 14:10 at two hours ahead is 12:10 UTC, and .123456 is cut to .123, since QDateTime holds
  // milliseconds.
  micro.replace(u"12:10:00.000Z"_s, u"14:10:00.123456+02:00"_s);
  EXPECT_EQ(TrainingRunReview::decode(micro).endedAt(), utc("2024-05-01T12:10:00.123Z"));
}

TEST(TrainingRunReviewTest, DecodeRefusesMalformedEntries) {
  // Apart from the first three, each text departs from the minimal entry in one place, so a
  // refusal has a single cause. The entries that append a key show that an optional key may be
  // missing but, once present, must hold the right kind of value.
  const QString bad[] = {
      u""_s,
      u"not json"_s,
      u"[1,2]"_s,
      minimal().replace(u"\"runId\":\"r\","_s, QString()),               // required text missing
      minimal().replace(u"\"qsoCount\":4,"_s, QString()),                // required number missing
      minimal().replace(u"\"qsoCount\":4"_s, u"\"qsoCount\":\"4\""_s),   // number as text
      minimal().replace(u"\"score\":12"_s, u"\"score\":12.5"_s),         // not whole
      minimal().replace(u"\"modeId\":\"run\""_s, u"\"modeId\":1"_s),     // text as number
      minimal().replace(u"\"runId\":\"r\""_s, u"\"runId\":null"_s),      // required null
      minimal().replace(u"2024-05-01T12:00:00.000Z"_s, u"yesterday"_s),  // bad date
      minimal(u",\"questionSeed\":\"42\""_s),
      minimal(u",\"seed\":\"42\""_s),
      minimal(u",\"endReason\":3"_s),
      minimal(u",\"duplicateCount\":true"_s),
      minimal(u",\"appVersion\":[]"_s),
  };
  for (const QString& text : bad) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_THROW(TrainingRunReview::decode(text), RecordDecodeError);
  }
}

}  // namespace
}  // namespace voxpile
