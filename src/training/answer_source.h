// AnswerSource: where the calling stations of a session come from, one answer at a time.
#pragma once

#include "training/answer_source_exhausted.h"
#include "training/contest_answer.h"

namespace voxpile {

class AnswerSource {
 public:
  virtual ~AnswerSource() = default;

  // The next answer. Throws AnswerSourceExhausted when there is none left.
  virtual ContestAnswer generateAnswer() = 0;

 protected:
  AnswerSource() = default;
  AnswerSource(const AnswerSource&) = default;
  AnswerSource& operator=(const AnswerSource&) = default;
};

}  // namespace voxpile
