/*
 * Draws callsigns at random in proportion to how much of the drill plan's characters they contain,
 * each at most once. The candidate list and its total weight are built together on first use, and
 * every answer takes its pick out of both. The two must stay in step, because the total is the
 * range of the random draw.
 */
#include "training/drill_answer_generator.h"

#include <QSet>
#include <algorithm>
#include <utility>

#include "common/session_random.h"
#include "contest_type/contest_type.h"
#include "training/answer_source_exhausted.h"
#include "training/contest_answer_generator.h"

namespace voxpile {
namespace {

// The drilled characters' weights, scaled down to kMaximumCharacterWeight when they exceed it.
QHash<QChar, int> boundedWeights(const DrillPlan& plan) {
  QHash<QChar, int> weights = plan.characterWeights();
  int heaviest = 0;
  for (const int weight : weights) heaviest = std::max(heaviest, weight);
  if (heaviest <= DrillAnswerGenerator::kMaximumCharacterWeight) return weights;
  for (int& weight : weights) {
    // The heaviest character lands exactly on the maximum and one half as heavy on half of it,
    // rounded down. The floor of 1 keeps a light character from vanishing, since a callsign of
    // weight 0 is not a candidate. The product is formed in 64 bits so that it cannot overflow an
    // int.
    weight = std::max(1, int(qint64(weight) * DrillAnswerGenerator::kMaximumCharacterWeight /
                             heaviest));
  }
  return weights;
}

// Each drilled character counts once per callsign. With M at 3 and 5 at 2, "M5MM" weighs 5, not
// 11.
int callsignWeight(const QString& callsign, const QHash<QChar, int>& weights) {
  int weight = 0;
  QSet<QChar> counted;
  for (const QChar c : callsign) {
    const auto it = weights.constFind(c);
    if (it == weights.cend() || counted.contains(c)) continue;
    counted.insert(c);
    weight += *it;
  }
  return weight;
}

}  // namespace

DrillAnswerGenerator::DrillAnswerGenerator(const CallsignLoader& loader,
                                           std::shared_ptr<const ContestType> contestType,
                                           DrillPlan plan, AccentOf accentOf,
                                           SessionRandom& random)
    : loader_(loader),
      contestType_(std::move(contestType)),
      plan_(std::move(plan)),
      accentOf_(std::move(accentOf)),
      random_(random) {}

QList<DrillAnswerGenerator::Candidate> DrillAnswerGenerator::buildCandidates() const {
  const QStringList pool = distinctPoolCallsigns(loader_);
  const QHash<QChar, int> weights = boundedWeights(plan_);
  const QSet<QString> accents(plan_.accents().cbegin(), plan_.accents().cend());
  QList<Candidate> withCharacter;
  QList<Candidate> withAccent;
  for (const QString& callsign : pool) {
    const int weight = callsignWeight(callsign, weights);
    if (weight == 0) continue;
    withCharacter.append({callsign, weight});
    if (accents.contains(accentOf_(callsign))) withAccent.append({callsign, weight});
  }
  // The accent filter applies only if it leaves at least kMinimumCallers callsigns; otherwise all
  // those holding a drilled character are used, whatever their accent.
  if (withAccent.size() >= kMinimumCallers) return withAccent;
  if (!withCharacter.isEmpty()) return withCharacter;
  // No callsign holds a drilled character: the whole pool calls, alike.
  QList<Candidate> everyone;
  everyone.reserve(pool.size());
  for (const QString& callsign : pool) everyone.append({callsign, 1});
  return everyone;
}

const QList<DrillAnswerGenerator::Candidate>& DrillAnswerGenerator::candidates() {
  if (!candidates_) {
    candidates_ = buildCandidates();
    totalWeight_ = 0;
    for (const Candidate& candidate : *candidates_) totalWeight_ += candidate.weight;
  }
  return *candidates_;
}

ContestAnswer DrillAnswerGenerator::generateAnswer() {
  // Called for its effect: it fills candidates_ and totalWeight_, which the lines below use
  // directly.
  candidates();
  QList<Candidate>& remaining = *candidates_;
  if (remaining.isEmpty()) {
    throw AnswerSourceExhausted(AnswerSourceExhausted::kCallsignPoolExhausted.toString());
  }
  // A point below the total weight picks the candidate whose share of the weight holds it.
  qint64 point = random_.nextCallsignIndex(int(totalWeight_));
  // With weights 3, 1 and 2 the point lies in 0 to 5. Point 4 becomes 1 after the first candidate
  // and 0 after the second, so the third is picked. The walk stops inside the list because the
  // point starts below the sum of the weights.
  qsizetype index = 0;
  while (point >= remaining[index].weight) point -= remaining[index++].weight;
  QString target = std::move(remaining[index].callsign);
  // The weight has to be subtracted before the last candidate overwrites this slot.
  totalWeight_ -= remaining[index].weight;
  if (index != remaining.size() - 1) remaining[index] = std::move(remaining.last());
  remaining.removeLast();

  QString exchange = contestType_->exchangeManager().generateExchange(random_, target);
  // The caller list copies the target here, before the return statement moves it away.
  QStringList callers{target};
  return ContestAnswer(std::move(target), std::move(exchange), std::move(callers),
                       TrainingMode::Drill);
}

}  // namespace voxpile
