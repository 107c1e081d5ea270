/*
 * Checks how the review of a finished run sets up the settings for a repeat of it, and how its
 * counts turn into display text. The review builder supplies one fixed ten-minute run, and callers
 * vary just the difficulty or the contact counts. The replay test passes such a run through
 * arrangeReplay into temporary settings and reads the result back from the same object, while the
 * figures test compares plain strings and needs no settings.
 */
#include "training/session_replay.h"

#include <gtest/gtest.h>

#include "common/manual_scheduler.h"
#include "support/temp_settings.h"
#include "training/review_figures.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// The two seeds differ, so a mix-up of question and audio seed would show. The 600 seconds between
// start and end are the ten minutes behind the expected hourly rate.
TrainingRunReview review(const QString& difficultyId, qint64 qsoCount = 10,
                         qint64 correctCount = 8) {
  const QDateTime start(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
  return TrainingRunReview({.metadata = TrainingRunMetadata({.runId = u"run-7"_s,
                                                             .contestId = u"IARU-HF"_s,
                                                             .contestName = u"IARU HF"_s,
                                                             .modeId = u"pileup"_s,
                                                             .difficultyId = difficultyId,
                                                             .questionSeed = 4242,
                                                             .audioSeed = 77,
                                                             .appVersion = {},
                                                             .startedAt = start}),
                            .endedAt = start.addSecs(600),
                            .qsoCount = qsoCount,
                            .correctCount = correctCount,
                            .endReason = u"stopped"_s});
}

TEST(SessionReplayTest, StoresSeedsRunContestModeAndDifficultyForTheNextStart) {
  ManualScheduler scheduler;
  TempSettings temp(scheduler);
  AppSettings& settings = temp.settings();
  // Differs from the run's 4242, so the check further down can tell an untouched seed from an
  // overwritten one.
  settings.setQuestionSeed(1);
  arrangeReplay(settings, review(u"advanced"_s));
  EXPECT_EQ(settings.pendingQuestionSeed(), 4242);
  EXPECT_EQ(settings.pendingAudioSeed(), 77);
  EXPECT_EQ(settings.pendingReplayRunId(), u"run-7"_s);
  EXPECT_EQ(settings.contestId(), u"IARU-HF"_s);
  EXPECT_EQ(settings.contestModeId(), u"pileup"_s);
  EXPECT_EQ(settings.difficultyId(), u"advanced"_s);
  // The operator's own seed is left for the start to replace.
  EXPECT_EQ(settings.questionSeed(), 1);

  // A difficulty the program no longer knows becomes the standard one.
  arrangeReplay(settings, review(u"expert"_s));
  EXPECT_EQ(settings.difficultyId(), u"standard"_s);
  EXPECT_EQ(replayNotice(review(u"expert"_s)), u"Next session will replay practice seed 4242."_s);
}

TEST(SessionReplayTest, AccuracyAndRateWithOneDecimal) {
  EXPECT_EQ(reviewAccuracyText(review(u"standard"_s, 10, 8)), u"80.0"_s);
  // 2 of 3 is 66.666..., so the text is rounded; cutting it off would give 66.6.
  EXPECT_EQ(reviewAccuracyText(review(u"standard"_s, 3, 2)), u"66.7"_s);
  // No contacts give zero, not the result of a division by zero.
  EXPECT_EQ(reviewAccuracyText(review(u"standard"_s, 0, 0)), u"0.0"_s);
  // 10 contacts in 10 minutes.
  EXPECT_EQ(reviewRateText(review(u"standard"_s, 10, 8)), u"60.0"_s);
}

}  // namespace
}  // namespace voxpile
