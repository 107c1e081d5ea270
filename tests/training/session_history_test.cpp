/*
 * Checks the session history and the per-contest station exchange values, both kept as text in the
 * settings. Reviews are encoded on saving and go in at the front of a list of at most 30 texts;
 * reading decodes each text and leaves out those that fail. Saving works on the stored texts, so
 * an entry that cannot be decoded keeps its place until newer reviews push it out. Exchange values
 * are stored as one JSON text per contest, and a text that does not decode reads as an empty
 * configuration. The fixture gives each test its own temporary settings.
 */
#include "training/session_history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/manual_scheduler.h"
#include "contest_type/station_exchange_settings.h"
#include "support/log_capture.h"
#include "support/temp_settings.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SessionHistoryTest : public ::testing::Test {
 protected:
  // A review told apart by its run id "run-<n>", started n minutes after a fixed instant.
  static TrainingRunReview review(int n) {
    // Each n gives a different start, seed, count and score, so comparing whole reviews also
    // catches two entries that were swapped.
    const QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).addSecs(60LL * n);
    return TrainingRunReview({.metadata = TrainingRunMetadata({.runId = u"run-%1"_s.arg(n),
                                                               .contestId = u"CQ-WW-SSB"_s,
                                                               .contestName = u"CQ WW SSB"_s,
                                                               .modeId = u"run"_s,
                                                               .difficultyId = u"standard"_s,
                                                               .questionSeed = n,
                                                               .audioSeed = n + 1,
                                                               .appVersion = {},
                                                               .startedAt = start}),
                              .endedAt = start.addSecs(30),
                              .qsoCount = n,
                              .correctCount = n,
                              .callsignErrors = 0,
                              .exchangeErrors = 0,
                              .score = 10LL * n,
                              .duplicateCount = 0,
                              .endReason = u"stopped"_s});
  }

  // Reads through sessionHistory(), so entries that do not decode are missing here although they
  // are still stored.
  QStringList runIds() const {
    QStringList ids;
    for (const TrainingRunReview& r : sessionHistory(settings_)) ids.append(r.metadata().runId());
    return ids;
  }

  ManualScheduler scheduler_;
  // Declared after the scheduler it is built on and before the two references taken from it;
  // members are initialised in this order.
  TempSettings temp_{scheduler_};
  SettingsStore& store_ = temp_.store();
  AppSettings& settings_ = temp_.settings();
};

TEST_F(SessionHistoryTest, KeepsTheThirtyNewestReviewsNewestFirst) {
  EXPECT_THAT(sessionHistory(settings_), IsEmpty());
  // One more than the limit: after 31 saves, reviews 31 down to 2 remain.
  for (int n = 1; n <= 31; ++n) saveSessionReview(settings_, review(n));

  const QList<TrainingRunReview> history = sessionHistory(settings_);
  ASSERT_EQ(history.size(), 30);
  EXPECT_EQ(history.front(), review(31));
  EXPECT_EQ(history.back(), review(2));  // review 1 was pushed out
  // Stored under its key as the review's own text.
  EXPECT_EQ(store_.getStringList(u"setting_session_history"_s)->front(), review(31).encode());
}

// One entry that does not decode must neither hide the other entries nor stop later reviews from
// being saved; it stays stored as it is until it ages out.
TEST_F(SessionHistoryTest, AnEntryThatDoesNotDecodeIsSkippedAndKept) {
  const QString corrupt = u"{\"runId\":\"run-x\", truncated"_s;
  QStringList stored;
  // Reviews 29 to 15 fill indexes 0 to 14, the broken text takes index 15, and reviews 14 to 1
  // fill indexes 16 to 29.
  for (int n = 29; n >= 15; --n) stored.append(review(n).encode());
  stored.append(corrupt);
  for (int n = 14; n >= 1; --n) stored.append(review(n).encode());
  ASSERT_EQ(stored.size(), 30);
  settings_.setSessionHistoryTexts(stored);

  {
    LogCapture capture;
    const QStringList ids = runIds();
    EXPECT_EQ(ids.size(), 29);
    EXPECT_EQ(ids.front(), u"run-29"_s);
    EXPECT_EQ(ids[14], u"run-15"_s);
    // Position 15 of the result holds what is stored at index 16, because the broken entry leaves
    // no gap.
    EXPECT_EQ(ids[15], u"run-14"_s);
    QStringList warnings;
    for (const QString& line : capture.lines()) {
      // The warning must give the index in the stored list, not in the decoded result, so that the
      // broken entry can be found.
      if (line.contains(u" WARN "_s) && line.contains(u"index=15"_s)) warnings.append(line);
    }
    ASSERT_EQ(warnings.size(), 1) << capture.lines().join(u'\n').toStdString();
    EXPECT_TRUE(warnings.front().contains(u"settings"_s)) << warnings.front().toStdString();
  }

  saveSessionReview(settings_, review(30));
  QStringList expected = stored;
  // The limit counts stored texts, broken ones included: the 31st text pushes out the last, and
  // the broken one moves from index 15 to 16.
  expected.prepend(review(30).encode());
  expected.removeLast();  // review 1 ages out
  EXPECT_EQ(settings_.sessionHistoryTexts(), expected);
  EXPECT_EQ(settings_.sessionHistoryTexts()[16], corrupt);
  EXPECT_EQ(runIds().front(), u"run-30"_s);
  // Still 29: review 30 came in, review 1 went out, and the broken entry still fills one of the 30
  // places.
  EXPECT_EQ(runIds().size(), 29);
}

TEST_F(SessionHistoryTest, SavingIntoAHistoryOfOnlyBadEntriesKeepsThemBehindTheNewReview) {
  settings_.setSessionHistoryTexts({u"[]"_s, u""_s});
  LogCapture capture;
  EXPECT_THAT(sessionHistory(settings_), IsEmpty());
  saveSessionReview(settings_, review(1));
  // The new review goes in front, and the two bad texts keep their order and exact content.
  EXPECT_THAT(settings_.sessionHistoryTexts(), ElementsAre(review(1).encode(), u"[]"_s, u""_s));
  EXPECT_THAT(sessionHistory(settings_), ElementsAre(review(1)));
}

using AppSettingsHistoryStationExchangeTest = SessionHistoryTest;

TEST_F(AppSettingsHistoryStationExchangeTest, ReadsEachContestsConfigurationOrTheEmptyOne) {
  const QString wpx = u"CQ-WPX"_s;
  EXPECT_EQ(stationExchangeConfig(settings_, wpx), StationExchangeConfig());
  // Three ways to fail: text that is not JSON, JSON that is not an object, and an object whose
  // "values" is not an object. Each reads as the empty configuration and does not throw.
  for (const QString& malformed : {u"not json"_s, u"[]"_s, u"{\"values\":3}"_s}) {
    settings_.setStationExchangeJson(wpx, malformed);
    EXPECT_EQ(stationExchangeConfig(settings_, wpx), StationExchangeConfig())
        << malformed.toStdString();
  }
  settings_.setStationExchangeJson(
      u"ARRL-DX"_s, uR"({"values":{"stateProvince":"NY","power":100,"x":"1"},"other":1})"_s);
  // Only string entries inside "values" are taken: the number under "power" is dropped without
  // losing its neighbours, and "other" is ignored.
  EXPECT_EQ(stationExchangeConfig(settings_, u"ARRL-DX"_s),
            StationExchangeConfig({{u"stateProvince"_s, u"NY"_s}, {u"x"_s, u"1"_s}}));
  EXPECT_EQ(stationExchangeConfig(settings_, u"CQ-WW-SSB"_s), StationExchangeConfig());
}

TEST_F(AppSettingsHistoryStationExchangeTest, SettingAValueKeepsTheOthersAndBlankRemovesIt) {
  const QString ww = u"CQ-WW-SSB"_s;
  // The value is trimmed before it is stored, so " 14 " becomes "14".
  setStationExchangeValue(settings_, ww, u"cqZone"_s, u" 14 "_s);
  EXPECT_EQ(settings_.stationExchangeJson(ww), uR"({"values":{"cqZone":"14"}})"_s);
  setStationExchangeValue(settings_, ww, u"power"_s, u"100"_s);
  // Only spaces are left empty by the trimming, which removes the key; "power" must survive.
  setStationExchangeValue(settings_, ww, u"cqZone"_s, u"   "_s);
  EXPECT_EQ(stationExchangeConfig(settings_, ww), StationExchangeConfig({{u"power"_s, u"100"_s}}));
  EXPECT_EQ(stationExchangeConfig(settings_, u"IARU-HF"_s), StationExchangeConfig());

  // A stored text that does not decode is replaced by the new value alone.
  settings_.setStationExchangeJson(u"IARU-HF"_s, u"{broken"_s);
  setStationExchangeValue(settings_, u"IARU-HF"_s, u"ituZone"_s, u"28"_s);
  EXPECT_EQ(settings_.stationExchangeJson(u"IARU-HF"_s), uR"({"values":{"ituZone":"28"}})"_s);
}

}  // namespace
}  // namespace voxpile
