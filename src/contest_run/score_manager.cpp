/*
 * Keeps the raw and the verified score in step with the log. addQso recomputes the raw score from
 * the unique contacts, takes the change since the previous call as the worth of the new one, and
 * applies it to the verified score according to correctness.
 */
#include "contest_run/score_manager.h"

#include <QMetaObject>

namespace voxpile {

ScoreManager::ScoreManager(const ScoreCalculator& calculator, QObject* parent)
    : QObject(parent), calculator_(calculator) {}

void ScoreManager::addQso(const QList<QsoTableData>& qsos, const QsoTableData& qso) {
  const ScoreData raw = calculator_.calculateScore(uniqueQsos(qsos));
  // Both differences must be taken before rawScore_ is overwritten below.
  const qint64 scoreIncrease = raw.score() - rawScore_.score();
  const qint64 multIncrease = raw.mults() - rawScore_.mults();
  const CorrectnessType correctness = calculator_.calculateCorrectness(qso);
  rawScore_ = raw;

  if (!isDuplicateQso(qsos, qso)) {
    switch (correctness) {
      case CorrectnessType::Correct:
        verifiedScore_ = ScoreData(verifiedScore_.qsos() + 1, verifiedScore_.mults() + multIncrease,
                                   verifiedScore_.score() + scoreIncrease);
        break;
      case CorrectnessType::Incorrect:
        break;
      case CorrectnessType::Penalty: {
        // The contact's increase is taken once and then twice off again.
        ScoreData::Changes changes;
        // With a verified score of 50, an increase of 6 and a weight of 2, this gives 50 + 6 - 12
        // = 44.
        changes.score = verifiedScore_.score() + scoreIncrease - kPenaltyWeight * scoreIncrease;
        verifiedScore_ = verifiedScore_.copyWith(changes);
        break;
      }
    }
  }

  // The queued call carries copies, so it delivers this contact's scores even if another is added
  // first.
  const ScoreData publishedRaw = rawScore_;
  const ScoreData publishedVerified = verifiedScore_;
  QMetaObject::invokeMethod(
      this,
      [this, publishedRaw, publishedVerified] {
        emit rawScorePublished(publishedRaw);
        emit verifiedScorePublished(publishedVerified);
      },
      Qt::QueuedConnection);
}

}  // namespace voxpile
