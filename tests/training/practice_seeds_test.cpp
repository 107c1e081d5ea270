/*
 * Checks how a practice run's question and audio seeds are chosen from the settings and a clock
 * value in microseconds. A pending seed beats a locked stored one. With neither, the question seed
 * is the low 31 bits of the clock and the audio seed copies the question seed. The clock is passed
 * in, so the expected seeds are exact.
 */
#include "training/practice_seeds.h"

#include <gtest/gtest.h>

namespace voxpile {
namespace {

constexpr qint64 kNow = 1765000000123456;  // microseconds since the epoch
// The mask keeps 31 bits, which is kNow modulo 2^31: 369701440.
constexpr qint64 kNowLow31 = kNow & 0x7fffffff;

TEST(TrainingPracticeSeeds, ChoiceFollowsPendingThenLockedThenTime) {
  struct Case {
    const char* name;
    PracticeSeedSettings settings;
    PracticeSeedPair expected;
  };
  const Case cases[] = {
      {"nothing set: time, audio follows question", {}, {kNowLow31, kNowLow31}},
      {"stored but unlocked seeds are ignored",
       {std::nullopt, false, 5, std::nullopt, false, 6},
       {kNowLow31, kNowLow31}},
      {"pending question seed, no audio setting",
       {42, false, std::nullopt, std::nullopt, false, std::nullopt},
       {42, 42}},
      {"pending question seed, audio locked",
       {42, false, std::nullopt, std::nullopt, true, 7},
       {42, 7}},
      {"pending wins over locked", {42, true, 5, 8, true, 7}, {42, 8}},
      {"locked question seed", {std::nullopt, true, 5, std::nullopt, false, std::nullopt}, {5, 5}},
      {"locked without stored value falls back",
       {std::nullopt, true, std::nullopt, std::nullopt, true, std::nullopt},
       {kNowLow31, kNowLow31}},
      {"locked audio without stored value follows question",
       {std::nullopt, true, 5, std::nullopt, true, std::nullopt},
       {5, 5}},
      {"pending audio only",
       {std::nullopt, false, std::nullopt, 9, false, std::nullopt},
       {kNowLow31, 9}},
      {"pending zero is a seed like any other",
       {0, false, std::nullopt, 0, false, std::nullopt},
       {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choosePracticeSeeds(c.settings, kNow), c.expected) << c.name;
    const PracticeSeedSettings& s = c.settings;
    // The overload taking the six values one by one must agree with the one taking the struct.
    EXPECT_EQ(choosePracticeSeeds(s.pendingQuestionSeed, s.lockQuestionSeed, s.storedQuestionSeed,
                                  s.pendingAudioSeed, s.lockAudioSeed, s.storedAudioSeed, kNow),
              c.expected)
        << c.name;
  }
}

TEST(TrainingPracticeSeeds, TimeSeedsDifferAFewSecondsApartAndStayBelow2To31) {
  const PracticeSeedPair first = choosePracticeSeeds({}, kNow);
  // Three seconds in microseconds: the seed moves from 369701440 to 372701440, with no wrap at
  // 2^31.
  const PracticeSeedPair later = choosePracticeSeeds({}, kNow + 3'000'000);
  EXPECT_NE(first.questionSeed, later.questionSeed);
  EXPECT_EQ(later.audioSeed, later.questionSeed);
  // Bit 31 is masked off, so 2^31 + 17 leaves 17.
  const PracticeSeedPair high = choosePracticeSeeds({}, (qint64{1} << 31) + 17);
  EXPECT_EQ(high.questionSeed, 17);
}

}  // namespace
}  // namespace voxpile
