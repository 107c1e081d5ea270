/*
 * Rebuilds the answers from a session's recorded events and hands them out one per call through a
 * cursor that only moves forward.
 */
#include "training/replay_answer_source.h"

namespace voxpile {

ReplayAnswerSource ReplayAnswerSource::fromEvents(const QList<TrainingRunEvent>& events) {
  QList<ContestAnswer> answers;
  for (const TrainingRunEvent& event : events) {
    if (event.type() != TrainingRunEvent::kAnswerType) continue;
    answers.append(ContestAnswer(event.callsign(), event.exchange(), event.pileupCallsigns(),
                                 TrainingMode::fromId(event.modeId())));
  }
  return ReplayAnswerSource(std::move(answers));
}

ContestAnswer ReplayAnswerSource::generateAnswer() {
  if (cursor_ >= answers_.size()) {
    // Thrown before the cursor moves, so a further call throws again.
    throw AnswerSourceExhausted(AnswerSourceExhausted::kReplayCompleted.toString());
  }
  return answers_[cursor_++];
}

}  // namespace voxpile
