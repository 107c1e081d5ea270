/*
 * Exercises the typed settings accessors on top of a SettingsStore whose file lies in a temporary
 * directory and whose timers run on a hand-driven scheduler. Several tests write through one layer
 * and read through the other: a typed setter is checked by its raw key in the store, and a raw
 * value by what the typed getter makes of it. This way key names, value kinds and limits are each
 * pinned down, not just the round trip. The store is loaded before each test body runs.
 */
#include "settings/app_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "common/manual_scheduler.h"
#include "logging/app_logger.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// The order of the members matters. The store is built from the directory's path and the
// scheduler, and the settings from the store, so each must be declared after what it uses.
// Destruction runs the other way round, so a store that still has changes to write finds its
// scheduler and directory alive.
class AppSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The file does not exist yet, so each test starts from a loaded but empty store.
    waitOrThrow(store_.load());
  }

  QTemporaryDir dir_;
  ManualScheduler scheduler_;
  SettingsStore store_{dir_.filePath(QStringLiteral("settings.json")), scheduler_};
  AppSettings settings_{store_};
};

TEST_F(AppSettingsTest, AnEmptyStoreReadsEveryDefaultWithoutWritingIt) {
  EXPECT_EQ(settings_.contestId(), QStringLiteral("CQ-WPX"));
  EXPECT_EQ(settings_.contestModeId(), QStringLiteral("run"));
  EXPECT_EQ(settings_.difficultyId(), QStringLiteral("standard"));
  EXPECT_EQ(settings_.contestDuration(), 0);
  EXPECT_EQ(settings_.stationCallsign(), QString());
  EXPECT_EQ(settings_.stationExchangeJson(QStringLiteral("CQ-WPX")), QString());
  EXPECT_EQ(settings_.phonicTypeIndex(), 0);
  EXPECT_EQ(settings_.audioVolume(), 1.0);
  EXPECT_EQ(settings_.questionSeed(), std::nullopt);
  EXPECT_EQ(settings_.audioSeed(), std::nullopt);
  EXPECT_FALSE(settings_.lockQuestionSeed());
  EXPECT_FALSE(settings_.lockAudioSeed());
  EXPECT_EQ(settings_.pendingQuestionSeed(), std::nullopt);
  EXPECT_EQ(settings_.pendingAudioSeed(), std::nullopt);
  EXPECT_EQ(settings_.pendingReplayRunId(), std::nullopt);
  EXPECT_TRUE(settings_.sessionHistoryTexts().isEmpty());
  EXPECT_FALSE(settings_.verboseLogging());
  EXPECT_EQ(settings_.practiceSeedSummary(), QString());

  const std::pair<const char*, const char*> bindings[] = {
      {"cq", "F1"},       {"exchange", "F2"}, {"tu", "F3"},    {"my-call", "F4"},
      {"his-call", "F5"}, {"before", "F6"},   {"again", "F7"}, {"no-copy", "F8"},
  };
  // Collects the ids in table order, so the comparison below fixes the order of
  // keyBindingActionIds() as well as its content.
  QStringList actions;
  for (const auto& [action, key] : bindings) {
    EXPECT_EQ(settings_.keyBinding(QString::fromLatin1(action)), QString::fromLatin1(key))
        << action;
    actions.append(QString::fromLatin1(action));
  }
  // An action without a default binding reads as an empty string.
  EXPECT_EQ(settings_.keyBinding(QStringLiteral("unknown-action")), QString());
  EXPECT_EQ(AppSettings::keyBindingActionIds(), actions);

  // Lets queued events run first, so that a write scheduled through the event loop would be
  // counted too.
  ManualScheduler::drainEvents();
  EXPECT_EQ(scheduler_.pendingTimers(), 0);  // reading a default schedules no write
}

// The key names and kinds are the file format: a renamed key loses the operator's setting.
TEST_F(AppSettingsTest, EachSettingIsStoredUnderItsKeyWithItsKind) {
  settings_.setContestId(QStringLiteral("CQ-WW"));
  settings_.setContestModeId(QStringLiteral("search-and-pounce"));
  // An id that matches no known difficulty is kept as it is; neither the setter nor the getter
  // replaces it with the default.
  settings_.setDifficultyId(QStringLiteral("no-such-difficulty"));
  settings_.setContestDuration(30);
  // The blanks and the lower case are deliberate test data: the callsign must be stored exactly as
  // typed, neither trimmed nor put in upper case.
  settings_.setStationCallsign(QStringLiteral(" k1abc/p "));
  settings_.setStationExchangeJson(QStringLiteral("CQ-WW"),
                                   QStringLiteral(R"({"values":{"zone":"5"}})"));
  settings_.setPhonicTypeIndex(1);
  settings_.setAudioVolume(0.5);
  settings_.setQuestionSeed(42);
  settings_.setAudioSeed(7);
  settings_.setLockQuestionSeed(true);
  settings_.setLockAudioSeed(true);
  // The two ends of the qint64 range show that seeds are held as whole numbers. A detour through
  // double would fail here, since 9223372036854775807 has no exact double and rounds up by one.
  settings_.setPendingQuestionSeed(std::numeric_limits<qint64>::min());
  settings_.setPendingAudioSeed(std::numeric_limits<qint64>::max());
  settings_.setPendingReplayRunId(QStringLiteral("run-1"));
  // The entries are opaque texts here: they happen to be JSON, but they come back as strings, in
  // the same order.
  settings_.setSessionHistoryTexts({QStringLiteral("{}"), QStringLiteral("[]")});
  settings_.setKeyBinding(QStringLiteral("his-call"), QStringLiteral("Ctrl+H"));

  EXPECT_THAT(store_.getString(QStringLiteral("setting_contest_id")),
              Optional(QStringLiteral("CQ-WW")));
  EXPECT_THAT(store_.getString(QStringLiteral("setting_contest_mode")),
              Optional(QStringLiteral("search-and-pounce")));
  EXPECT_THAT(store_.getString(QStringLiteral("setting_difficulty")),
              Optional(QStringLiteral("no-such-difficulty")));
  EXPECT_THAT(store_.getInt(QStringLiteral("setting_contest_duration")), Optional(30));
  EXPECT_THAT(store_.getString(QStringLiteral("setting_station_callsign")),
              Optional(QStringLiteral(" k1abc/p ")));
  EXPECT_THAT(store_.getString(QStringLiteral("setting_station_exchange_CQ-WW")),
              Optional(QStringLiteral(R"({"values":{"zone":"5"}})")));
  EXPECT_THAT(store_.getInt(QStringLiteral("setting_phonic_type")), Optional(1));
  EXPECT_THAT(store_.getDouble(QStringLiteral("setting_audio_volume")), Optional(0.5));
  EXPECT_THAT(store_.getInt(QStringLiteral("setting_question_seed")), Optional(42));
  EXPECT_THAT(store_.getInt(QStringLiteral("setting_audio_seed")), Optional(7));
  EXPECT_THAT(store_.getBool(QStringLiteral("setting_lock_question_seed")), Optional(true));
  EXPECT_THAT(store_.getBool(QStringLiteral("setting_lock_audio_seed")), Optional(true));
  EXPECT_THAT(store_.getInt(QStringLiteral("setting_pending_question_seed")),
              Optional(std::numeric_limits<qint64>::min()));
  EXPECT_THAT(store_.getInt(QStringLiteral("setting_pending_audio_seed")),
              Optional(std::numeric_limits<qint64>::max()));
  EXPECT_THAT(store_.getString(QStringLiteral("setting_pending_replay_run_id")),
              Optional(QStringLiteral("run-1")));
  EXPECT_THAT(store_.getStringList(QStringLiteral("setting_session_history")),
              Optional(ElementsAre(QStringLiteral("{}"), QStringLiteral("[]"))));
  EXPECT_THAT(store_.getString(QStringLiteral("setting_key_binding_his-call")),
              Optional(QStringLiteral("Ctrl+H")));

  // And they read back through the typed accessors, other contests and actions untouched.
  EXPECT_EQ(settings_.contestId(), QStringLiteral("CQ-WW"));
  EXPECT_EQ(settings_.difficultyId(), QStringLiteral("no-such-difficulty"));
  EXPECT_EQ(settings_.stationCallsign(), QStringLiteral(" k1abc/p "));
  EXPECT_EQ(settings_.stationExchangeJson(QStringLiteral("CQ-WPX")), QString());
  EXPECT_EQ(settings_.phonicTypeIndex(), 1);
  EXPECT_TRUE(settings_.lockQuestionSeed());
  EXPECT_EQ(settings_.pendingReplayRunId(), QStringLiteral("run-1"));
  EXPECT_EQ(settings_.keyBinding(QStringLiteral("his-call")), QStringLiteral("Ctrl+H"));
  EXPECT_EQ(settings_.keyBinding(QStringLiteral("my-call")), QStringLiteral("F4"));
}

TEST_F(AppSettingsTest, ContestDurationIsAtMost120MinutesWhenReadAndWhenWritten) {
  // Goes past the setter, which would have cut the value to 120 itself. The 120 read on the next
  // line can therefore come only from the getter's own limit, which covers a file edited by hand.
  store_.setInt(QStringLiteral("setting_contest_duration"), 150);
  EXPECT_EQ(settings_.contestDuration(), 120);

  // Pairs of the value set and the value stored. 121 is the first value that is cut, 120 passes
  // unchanged, and 0 stays 0 instead of being raised to some minimum.
  const std::pair<qint64, qint64> cases[] = {{150, 120}, {121, 120}, {120, 120}, {45, 45}, {0, 0}};
  for (const auto& [written, stored] : cases) {
    settings_.setContestDuration(written);
    EXPECT_THAT(store_.getInt(QStringLiteral("setting_contest_duration")), Optional(stored))
        << written;
    EXPECT_EQ(settings_.contestDuration(), stored) << written;
  }
}

TEST_F(AppSettingsTest, AudioVolumeIsClampedWhenWritten) {
  // Pairs of the volume set and the volume read back, for the range 0.2 to 1.2 with both ends
  // included. So 0.05 and -1.0 rise to 0.2, and infinity falls to 1.2 like any other value that is
  // too large.
  const std::pair<double, double> cases[] = {
      {0.05, 0.2},
      {2.0, 1.2},
      {0.2, 0.2},
      {1.2, 1.2},
      {0.7, 0.7},
      {-1.0, 0.2},
      {std::numeric_limits<double>::infinity(), 1.2},
  };
  for (const auto& [written, read] : cases) {
    settings_.setAudioVolume(written);
    EXPECT_DOUBLE_EQ(settings_.audioVolume(), read) << written;
  }
  // The last case above left the volume at 1.2. NaN must not disturb that: it is not read back,
  // and the volume does not return to its default of 1.0 either.
  settings_.setAudioVolume(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(settings_.audioVolume(), 1.2);
}

TEST_F(AppSettingsTest, PracticeSeedSummaryShowsTheSeedsInUse) {
  struct Case {
    std::optional<qint64> question;
    std::optional<qint64> audio;
    const char* summary;
  };
  // The question seed decides whether there is a summary: without it the text is empty, even with
  // an audio seed of 7. A missing audio seed, or one equal to the question seed, leaves a single
  // number. Two different seeds show both, and 0 counts as a seed, as in "q-3 / a0".
  const Case cases[] = {
      {42, 42, "42"},
      {42, 7, "q42 / a7"},
      {std::nullopt, 7, ""},
      {42, std::nullopt, "42"},
      {std::nullopt, std::nullopt, ""},
      {-3, 0, "q-3 / a0"},
  };
  for (const Case& c : cases) {
    settings_.setQuestionSeed(c.question);
    settings_.setAudioSeed(c.audio);
    EXPECT_EQ(settings_.practiceSeedSummary(), QString::fromLatin1(c.summary)) << c.summary;
  }
}

TEST_F(AppSettingsTest, SettingNoneRemovesAnOptionalKey) {
  // Pairs a raw key with its typed setter and getter, so one loop can check optional settings of
  // different value types. The lambdas work on the fixture's settings_, so calling them changes
  // the store under test.
  struct Case {
    const char* key;
    std::function<void(bool)> set;  // true: a value, false: none
    std::function<bool()> isSet;
  };
  const Case cases[] = {
      {"setting_question_seed",
       [&](bool v) { settings_.setQuestionSeed(v ? std::optional<qint64>(1) : std::nullopt); },
       [&] { return settings_.questionSeed().has_value(); }},
      {"setting_audio_seed",
       [&](bool v) { settings_.setAudioSeed(v ? std::optional<qint64>(1) : std::nullopt); },
       [&] { return settings_.audioSeed().has_value(); }},
      {"setting_pending_question_seed",
       [&](bool v) {
         settings_.setPendingQuestionSeed(v ? std::optional<qint64>(1) : std::nullopt);
       },
       [&] { return settings_.pendingQuestionSeed().has_value(); }},
      {"setting_pending_audio_seed",
       [&](bool v) { settings_.setPendingAudioSeed(v ? std::optional<qint64>(1) : std::nullopt); },
       [&] { return settings_.pendingAudioSeed().has_value(); }},
      {"setting_pending_replay_run_id",
       [&](bool v) {
         settings_.setPendingReplayRunId(v ? std::optional<QString>(QStringLiteral("r"))
                                           : std::nullopt);
       },
       [&] { return settings_.pendingReplayRunId().has_value(); }},
  };
  for (const Case& c : cases) {
    const QString key = QString::fromLatin1(c.key);
    // Setting a value first makes the removal visible. Without it the key would be absent from the
    // start, and a setter that ignored std::nullopt would pass. Afterwards the key itself must be
    // gone, not merely hold an empty value.
    c.set(true);
    EXPECT_TRUE(store_.contains(key)) << c.key;
    EXPECT_TRUE(c.isSet()) << c.key;
    c.set(false);
    EXPECT_FALSE(store_.contains(key)) << c.key;
    EXPECT_FALSE(c.isSet()) << c.key;
  }
}

TEST_F(AppSettingsTest, VerboseLoggingSwitchesTheLoggerAtOnce) {
  // Must exist before the first probe is logged, since its lines are searched for that probe.
  LogCapture capture;
  settings_.setVerboseLogging(true);
  log().debug(u"probe while verbose", u"test");
  EXPECT_TRUE(settings_.verboseLogging());
  EXPECT_TRUE(capture.lines().join(u'\n').contains(u"probe while verbose"));

  settings_.setVerboseLogging(false);
  // Uses a text of its own, because the capture still holds the line of the first probe.
  log().debug(u"probe while quiet", u"test");
  // Switching off stores false; the key is not removed.
  EXPECT_THAT(store_.getBool(QStringLiteral("setting_verbose_logging")), Optional(false));
  EXPECT_FALSE(capture.lines().join(u'\n').contains(u"probe while quiet"));
}

}  // namespace
}  // namespace voxpile
