/*
 * Passes each answer through unchanged after showing it to an optional recorder.
 */
#include "training/recording_answer_source.h"

namespace voxpile {

ContestAnswer RecordingAnswerSource::generateAnswer() {
  ContestAnswer answer = inner_->generateAnswer();
  if (record_) record_(answer);
  return answer;
}

}  // namespace voxpile
