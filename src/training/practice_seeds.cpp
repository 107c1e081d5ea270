/*
 * Picks a session's two seeds by precedence, the question seed first because the audio seed can
 * fall back to it; the clock reading is passed in, so equal arguments give equal pairs.
 */
#include "training/practice_seeds.h"

namespace voxpile {

PracticeSeedPair choosePracticeSeeds(std::optional<qint64> pendingQuestionSeed,
                                     bool lockQuestionSeed,
                                     std::optional<qint64> storedQuestionSeed,
                                     std::optional<qint64> pendingAudioSeed, bool lockAudioSeed,
                                     std::optional<qint64> storedAudioSeed, qint64 nowMicros) {
  PracticeSeedPair pair;
  if (pendingQuestionSeed) {
    pair.questionSeed = *pendingQuestionSeed;
  } else if (lockQuestionSeed && storedQuestionSeed) {
    pair.questionSeed = *storedQuestionSeed;
  } else {
    // The mask keeps the seed between 0 and 2147483647, so a reading of 2147483650 gives 2.
    pair.questionSeed = nowMicros & 0x7fffffff;
  }
  if (pendingAudioSeed) {
    pair.audioSeed = *pendingAudioSeed;
  } else if (lockAudioSeed && storedAudioSeed) {
    pair.audioSeed = *storedAudioSeed;
  } else {
    // A lock without a stored seed also ends here, so a pending question seed of 7 alone gives the
    // pair 7 and 7.
    pair.audioSeed = pair.questionSeed;
  }
  return pair;
}

PracticeSeedPair choosePracticeSeeds(const PracticeSeedSettings& settings, qint64 nowMicros) {
  return choosePracticeSeeds(settings.pendingQuestionSeed, settings.lockQuestionSeed,
                             settings.storedQuestionSeed, settings.pendingAudioSeed,
                             settings.lockAudioSeed, settings.storedAudioSeed, nowMicros);
}

}  // namespace voxpile
