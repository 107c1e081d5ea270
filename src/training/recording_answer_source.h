// RecordingAnswerSource: wraps the session's answer source and reports every answer it serves, so
// the session can be recorded and replayed later.
#pragma once

#include <functional>
#include <memory>

#include "training/answer_source.h"

namespace voxpile {

class RecordingAnswerSource final : public AnswerSource {
 public:
  using Recorder = std::function<void(const ContestAnswer&)>;

  RecordingAnswerSource(std::unique_ptr<AnswerSource> inner, Recorder record)
      : inner_(std::move(inner)), record_(std::move(record)) {}

  // The inner source's answer, handed to the recorder before it is returned. When the inner
  // source throws, the exception passes through and nothing is recorded.
  ContestAnswer generateAnswer() override;

  const AnswerSource& inner() const { return *inner_; }

 private:
  std::unique_ptr<AnswerSource> inner_;
  Recorder record_;
};

}  // namespace voxpile
