/*
 * Serves one target per call from a list of distinct callsigns that is built on the first call and
 * shrinks by one each time. The target is drawn first, then its exchange, then any extra callers
 * of a pile-up, which are picked from what is left without being removed. Both the order of the
 * draws and the order the list is left in decide what later calls return.
 */
#include "training/contest_answer_generator.h"

#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

#include "callsign/callsign_loader.h"
#include "callsign/callsign_text.h"
#include "contest_type/contest_type.h"
#include "common/session_random.h"

namespace voxpile {

ContestAnswerGenerator::ContestAnswerGenerator(const CallsignLoader& loader,
                                               std::shared_ptr<const ContestType> contestType,
                                               TrainingMode mode, TrainingDifficulty difficulty,
                                               SessionRandom& random)
    : loader_(loader),
      contestType_(std::move(contestType)),
      mode_(mode),
      difficulty_(difficulty),
      random_(random) {}

int ContestAnswerGenerator::callersWanted() const {
  if (!mode_.hasPileups()) return 1;
  return std::max(2, difficulty_.extraCallers() + 1);
}

// Inserting into the set has to come before the append, because the move empties the string.
QStringList distinctPoolCallsigns(const CallsignLoader& loader) {
  const QStringList& pool = loader.callsigns();
  QStringList distinct;
  distinct.reserve(pool.size());
  QSet<QString> seen;
  seen.reserve(pool.size());
  for (const QString& line : pool) {
    QString callsign = normalizeCallsign(line);
    if (callsign.isEmpty() || seen.contains(callsign)) continue;
    seen.insert(callsign);
    distinct.append(std::move(callsign));
  }
  return distinct;
}

ContestAnswer ContestAnswerGenerator::generateAnswer() {
  // The list is built once, so later changes to the loader's pool have no effect here. Once
  // drained it stays set but empty, and further calls throw again instead of refilling it.
  if (!remainingCallsigns_) remainingCallsigns_ = distinctPoolCallsigns(loader_);
  QStringList& remaining = *remainingCallsigns_;
  if (remaining.isEmpty()) {
    throw AnswerSourceExhausted(AnswerSourceExhausted::kCallsignPoolExhausted.toString());
  }

  // The target: a uniform pick, removed by moving the last entry into its place.
  const int n = static_cast<int>(remaining.size());
  const int index = random_.nextCallsignIndex(n);
  QString target = remaining[index];
  if (index != n - 1) remaining[index] = std::move(remaining.last());
  remaining.removeLast();

  QString exchange = contestType_->exchangeManager().generateExchange(random_, target);

  QStringList pileup{target};
  // n still counts the target, so at most n - 1 other callers are drawn and the shuffle cannot run
  // out of entries. With n = 1 the target calls alone, even in pile-up mode.
  const int wanted = std::min(callersWanted(), n);
  if (wanted > 1) {
    pileup.reserve(wanted);
    // A partial Fisher-Yates shuffle of the remaining list, on a sparse map of the slots it has
    // moved, so the list itself stays untouched. A pile-up has only a few callers: a flat list of
    // pairs is the map.
    QVarLengthArray<std::pair<int, int>, 8> moved;
    const auto slot = [&moved](int i) {
      for (const auto& [from, to] : moved) {
        if (from == i) return to;
      }
      return i;
    };
    const auto setSlot = [&moved](int i, int value) {
      for (auto& [from, to] : moved) {
        if (from == i) {
          to = value;
          return;
        }
      }
      moved.append({i, value});
    };
    int bound = static_cast<int>(remaining.size());
    while (pileup.size() < wanted) {
      // With five entries left, drawing 1 takes entry 1 and maps slot 1 to entry 4. Drawing 1
      // again, now below 4, yields entry 4, so no caller repeats.
      const int r = random_.nextCallsignIndex(bound);
      const int chosen = slot(r);
      --bound;
      setSlot(r, slot(bound));
      pileup.append(remaining[chosen]);
    }
  }
  return ContestAnswer(std::move(target), std::move(exchange), std::move(pileup), mode_);
}

}  // namespace voxpile
