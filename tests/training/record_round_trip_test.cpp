// Training events and session reviews read back exactly what they wrote, at the edges of what
// they can hold: whole numbers at the ends of 64 bits, texts that start with a byte-order mark,
// instants at the ends of the years 1 to 9999.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "training/record_decode_error.h"
#include "training/training_run_event.h"
#include "training/training_run_review.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

QDateTime utc(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// Only the question seed, the contest name and the end time vary, so a failed round trip points at
// the value under test. The optional end is half an hour after the fixed start.
TrainingRunReview review(qint64 questionSeed, const QString& contestName,
                         const QDateTime& endedAt = utc("2024-05-01T12:30:00.000Z")) {
  return TrainingRunReview(
      {.metadata = TrainingRunMetadata({.runId = u"r"_s,
                                        .contestId = u"c"_s,
                                        .contestName = contestName,
                                        .modeId = u"run"_s,
                                        .difficultyId = u"d"_s,
                                        .questionSeed = questionSeed,
                                        .audioSeed = 1,
                                        .appVersion = {},
                                        .startedAt = utc("2024-05-01T12:00:00.000Z")}),
       .endedAt = endedAt,
       .qsoCount = 1,
       .correctCount = 1,
       .callsignErrors = 0,
       .exchangeErrors = 0,
       .score = 1,
       .duplicateCount = 0,
       .endReason = u"stopped"_s});
}

TEST(RecordRoundTripTest, WholeNumbersUpToTheEndsOf64BitsComeBack) {
  // Near 2^63 neighbouring doubles lie 1024 apart. kMax - 511 is 2^63 - 512, exactly halfway, and
  // would round up to 2^63, out of range; kMax - 512 would round down to 2^63 - 1024. 2^53 + 1 is
  // the first positive whole number a double cannot hold. A codec that passed numbers through a
  // double would therefore fail here.
  const qint64 cases[] = {kMax,       kMax - 1,  kMax - 511,      kMax - 512, kMin, kMin + 1,
                          kMin + 512, 1LL << 62, (1LL << 53) + 1, -1,         0};
  for (const qint64 number : cases) {
    SCOPED_TRACE(number);
    TrainingRunEvent::Fields fields;
    fields.elapsedMs = number;
    const TrainingRunEvent event(fields);
    const TrainingRunReview r = review(number, u"CQ WPX"_s);
    // A decode error becomes an ordinary failure carrying its reason, so the remaining numbers are
    // still tried.
    try {
      EXPECT_EQ(TrainingRunEvent::decode(event.encode()), event);
      EXPECT_EQ(TrainingRunReview::decode(r.encode()), r);
    } catch (const RecordDecodeError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

TEST(RecordRoundTripTest, NumbersBeyond64BitsOrWithAFractionAreRefused) {
  // (Qt's reader rounds a literal to the nearest double first: "-9223372036854775809" is -2^63,
  // which fits, and is read as the smallest whole number.)
  for (const char* number : {"9223372036854775808", "9223372036854775807.5", "1e19", "-1e19",
                             "18446744073709551616", "-9223372036854777856", "0.5", "-1.5e-3"}) {
    SCOPED_TRACE(number);
    // The first literal is 2^63, one above the largest qint64, and the second rounds to that same
    // double. "-9223372036854777856" is -2^63 - 2048, the next double below the smallest qint64,
    // so rounding cannot bring it back into range.
    EXPECT_THROW(TrainingRunEvent::decode(u"{\"elapsedMs\":%1}"_s.arg(QLatin1String(number))),
                 RecordDecodeError);
  }
  // Written as a real number but whole and in range: still the same count.
  EXPECT_EQ(TrainingRunEvent::decode(u"{\"elapsedMs\":1e3}"_s).elapsedMs(), 1000);
}

TEST(RecordRoundTripTest, TextsHoldingAByteOrderMarkComeBack) {
  const QString cases[] = {u"\uFEFFK1ABC"_s, u"K1\uFEFFABC"_s, u"\uFEFF"_s, u"\uFEFF\uFEFFJA1"_s,
                           u"\uFEFF\u00E9\U0001F600"_s};
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    TrainingRunEvent::Fields fields;
    fields.callsign = text;
    fields.exchange = text;
    fields.pileupCallsigns = {text, u"W1AW"_s};
    fields.modeId = text;
    const TrainingRunEvent event(fields);
    const QString encoded = event.encode();
    // The mark has to be written as the six-character JSON escape, in lowercase, and the raw
    // character must not appear anywhere. Qt's UTF-8 decoding drops a mark at the start of a text,
    // so a raw one could get lost.
    EXPECT_THAT(encoded.toStdString(), ::testing::HasSubstr(R"(\ufeff)"));
    EXPECT_FALSE(encoded.contains(u'\uFEFF'));
    EXPECT_EQ(TrainingRunEvent::decode(encoded), event);

    const TrainingRunReview r = review(1, text);
    EXPECT_EQ(TrainingRunReview::decode(r.encode()), r);
  }
}

// The limit applies after conversion to UTC. 22:30 at -01:00 on the last day of 9999 is 23:30 UTC
// and fits, while 23:30 at -01:00 is already 00:30 in the year 10000.
TEST(RecordRoundTripTest, InstantsOutsideTheYears1To9999InUtcAreRefused) {
  const struct {
    const char* endedAt;
    bool accepted;
  } cases[] = {
      {"9999-12-31T23:59:59.999Z", true},       {"9999-12-31T22:30:00.000-01:00", true},
      {"0001-01-01T00:00:00.000Z", true},       {"0001-01-01T01:30:00.000+01:00", true},
      {"9999-12-31T23:30:00.000-01:00", false}, {"0001-01-01T00:30:00.000+01:00", false},
  };
  const QString valid = review(1, u"n"_s).encode();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endedAt);
    for (const QString& key : {u"startedAt"_s, u"endedAt"_s}) {
      QString text = valid;
      // Skips the quoted key, the colon and the opening quote of the value: the key's length plus
      // four characters.
      const qsizetype at = text.indexOf(u"\"%1\":\""_s.arg(key)) + key.size() + 4;
      // The instant being replaced, such as 2024-05-01T12:00:00.000Z, is 24 characters long; the
      // new one may be longer because of its offset.
      text.replace(at, 24, QString::fromLatin1(c.endedAt));
      if (!c.accepted) {
        EXPECT_THROW(TrainingRunReview::decode(text), RecordDecodeError) << key.toStdString();
        continue;
      }
      // Only one of the two instants is replaced, so the end may lie before the start, and
      // decoding must accept that too.
      const TrainingRunReview decoded = TrainingRunReview::decode(text);
      EXPECT_EQ(TrainingRunReview::decode(decoded.encode()), decoded) << key.toStdString();
    }
  }
}

}  // namespace
}  // namespace voxpile
