// DrillAnswerGenerator: the calling stations of a drill, drawn from the callsign pool so that
// their calls hold the characters the operator confuses and they speak with the accents the
// operator fails with.
//
// The callers are the pool's callsigns that hold a drilled character and whose accent is drilled;
// when the pool has too few of those, the accent is let go, and when no callsign holds a drilled
// character, every callsign may call. A callsign's chance is its weight: the sum of the weights
// of the drilled characters it holds, so the most confused characters come up most. Every draw
// comes from the session's callsign and exchange streams, so a drill is reproducible from its
// question seed and its plan. No callsign is the target twice.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "training/answer_source.h"
#include "training/drill_plan.h"

namespace voxpile {

class CallsignLoader;
class ContestType;
class SessionRandom;

class DrillAnswerGenerator final : public AnswerSource {
 public:
  // The accent a station with this callsign speaks with.
  using AccentOf = std::function<QString(const QString& callsign)>;

  // Fewer callers of the drilled accents than this, and the accent is let go.
  static constexpr qsizetype kMinimumCallers = 40;
  // The heaviest character weighs at most this much, so that the weights of a long history add up
  // without overflow; lighter ones keep their proportion to it.
  static constexpr int kMaximumCharacterWeight = 1000;

  // `loader` and `random` must outlive the generator. The pool is read on the first answer.
  DrillAnswerGenerator(const CallsignLoader& loader, std::shared_ptr<const ContestType> contestType,
                       DrillPlan plan, AccentOf accentOf, SessionRandom& random);

  // Throws AnswerSourceExhausted ("callsign_pool_exhausted") once every caller has been a target.
  ContestAnswer generateAnswer() override;

  // The callsigns that may still call, each with its weight; built on first use.
  struct Candidate {
    QString callsign;
    int weight = 0;
  };
  const QList<Candidate>& candidates();

 private:
  QList<Candidate> buildCandidates() const;

  const CallsignLoader& loader_;
  std::shared_ptr<const ContestType> contestType_;
  DrillPlan plan_;
  AccentOf accentOf_;
  SessionRandom& random_;
  std::optional<QList<Candidate>> candidates_;
  qint64 totalWeight_ = 0;
};

}  // namespace voxpile
