// ReplayAnswerSource: serves the answers recorded in an earlier session, in their recorded order.
#pragma once

#include <QList>

#include "training/answer_source.h"
#include "training/training_run_event.h"

namespace voxpile {

class ReplayAnswerSource final : public AnswerSource {
 public:
  explicit ReplayAnswerSource(QList<ContestAnswer> answers) : answers_(std::move(answers)) {}

  // The "answer" events in order (other kinds are skipped), each with the mode of its id (an
  // empty or unknown id gives run).
  static ReplayAnswerSource fromEvents(const QList<TrainingRunEvent>& events);

  // Throws AnswerSourceExhausted ("replay_completed") once every answer has been served.
  ContestAnswer generateAnswer() override;

  const QList<ContestAnswer>& answers() const { return answers_; }
  // A replay without answers replays nothing: the session starts from its seeds instead.
  bool isEmpty() const { return answers_.isEmpty(); }

 private:
  const QList<ContestAnswer> answers_;
  qsizetype cursor_ = 0;
};

}  // namespace voxpile
