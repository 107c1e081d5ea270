#include "training/training_run_metadata.h"

#include <utility>

namespace voxpile {

TrainingRunMetadata::TrainingRunMetadata(Fields fields) : fields_(std::move(fields)) {
  fields_.startedAt = fields_.startedAt.toUTC();
}

}  // namespace voxpile
