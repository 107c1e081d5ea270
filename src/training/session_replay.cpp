/*
 * Copies a finished session's seeds, run id and selection into the settings and words the notice
 * about it.
 */
#include "training/session_replay.h"

#include "training/training_difficulty.h"

namespace voxpile {

void arrangeReplay(AppSettings& settings, const TrainingRunReview& review) {
  const TrainingRunMetadata& metadata = review.metadata();
  settings.setPendingQuestionSeed(metadata.questionSeed());
  settings.setPendingAudioSeed(metadata.audioSeed());
  settings.setPendingReplayRunId(metadata.runId());
  settings.setContestId(metadata.contestId());
  settings.setContestModeId(metadata.modeId());
  // Going through fromId and back ensures a known difficulty id is stored; the contest and mode
  // ids are passed on as recorded.
  settings.setDifficultyId(TrainingDifficulty::fromId(metadata.difficultyId()).id());
}

QString replayNotice(const TrainingRunReview& review) {
  return QStringLiteral("Next session will replay practice seed %1.")
      .arg(review.metadata().questionSeed());
}

}  // namespace voxpile
