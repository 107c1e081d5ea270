#include "training/training_run_metadata.h"

#include <utility>

namespace voxpile {

TrainingRunMetadata::TrainingRunMetadata(Fields fields) : fields_(std::move(fields)) {
  fields_.startedAt = fields_.startedAt.toUTC();
}

bool operator==(const TrainingRunMetadata& a, const TrainingRunMetadata& b) {
  const TrainingRunMetadata::Fields& x = a.fields_;
  const TrainingRunMetadata::Fields& y = b.fields_;
  return x.runId == y.runId && x.contestId == y.contestId && x.contestName == y.contestName &&
         x.modeId == y.modeId && x.difficultyId == y.difficultyId &&
         x.questionSeed == y.questionSeed && x.audioSeed == y.audioSeed &&
         x.appVersion == y.appVersion && x.startedAt == y.startedAt;
}

}  // namespace voxpile
