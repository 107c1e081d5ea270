#include "contest_type/numeric_score_calculator.h"

#include <QSet>

#include "dxcc/dxcc_manager.h"

namespace voxpile::detail {

ScoreData NumericScoreCalculator::calculateScore(const QList<QsoTableData>& qsos) const {
  const QList<const QsoTableData*> unique = uniqueQsoRows(qsos);
  const StationLookup station(*dxcc_, stationCallsign_);
  qint64 points = 0;
  QSet<QString> mults;
  mults.reserve(2 * unique.size());
  for (const QsoTableData* qso : unique) {
    const StationLookup worked(*dxcc_, qso->callsign);
    points += pointsFor_(worked, station);
    mults.insert(QStringLiteral("dxcc-") + QString::number(worked.dxccId()));
    mults.insert(QStringLiteral("exchange-") + qso->exchangeCorrect);
  }
  const qint64 multCount = mults.size();
  return ScoreData(unique.size(), multCount, multCount * points);
}

CorrectnessType NumericScoreCalculator::calculateCorrectness(const QsoTableData& qso) const {
  return qso.callsign == qso.callsignCorrect && qso.exchange == qso.exchangeCorrect
             ? CorrectnessType::Correct
             : CorrectnessType::Incorrect;
}

}  // namespace voxpile::detail
