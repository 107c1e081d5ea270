// ContestAnswerGenerator: draws the calling stations of a live session from the callsign pool.
//
// Every draw comes from the session's seeded streams (callsign stream for who calls, exchange
// stream for what they send), so the same question seed, contest, mode, difficulty and pool give
// the same session. The draw order below is part of that promise: recorded seeds must keep
// replaying the same stations, so it must not change.
//
// No callsign is served as the target twice. The other callers of a pile-up are drawn from the
// callsigns not yet served, without repetition, and stay available as later targets.
#pragma once

#include <QStringList>
#include <memory>
#include <optional>

#include "training/answer_source.h"
#include "training/training_difficulty.h"
#include "training/training_mode.h"

namespace voxpile {

class CallsignLoader;
class ContestType;
class SessionRandom;

// The pool's lines normalised, empty ones dropped, repeats removed keeping the first, in pool
// order.
QStringList distinctPoolCallsigns(const CallsignLoader& loader);

class ContestAnswerGenerator final : public AnswerSource {
 public:
  // `loader` and `random` must outlive the generator. The pool is read on the first answer.
  ContestAnswerGenerator(const CallsignLoader& loader,
                         std::shared_ptr<const ContestType> contestType, TrainingMode mode,
                         TrainingDifficulty difficulty, SessionRandom& random);

  // Throws AnswerSourceExhausted ("callsign_pool_exhausted") once every callsign has been a
  // target.
  ContestAnswer generateAnswer() override;

  // How many stations are wanted in one answer: 1, or in pile-up mode the larger of 2 and the
  // difficulty's extra callers + 1.
  int callersWanted() const;

 private:
  const CallsignLoader& loader_;
  std::shared_ptr<const ContestType> contestType_;
  TrainingMode mode_;
  TrainingDifficulty difficulty_;
  SessionRandom& random_;
  std::optional<QStringList> remainingCallsigns_;
};

}  // namespace voxpile
