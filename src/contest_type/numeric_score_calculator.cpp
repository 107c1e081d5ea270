#include "contest_type/numeric_score_calculator.h"

#include <QSet>

#include "dxcc/dxcc_manager.h"

namespace voxpile::detail {

ScoreData NumericScoreCalculator::calculateScore(const QList<QsoTableData>& qsos) const {
  const QList<const QsoTableData*> unique = uniqueQsoRows(qsos);
  const StationLookup station(*dxcc_, stationCallsign_);
  qint64 points = 0;
  // The texts "dxcc-..." and "exchange-..." never equal each other, so the distinct texts are
  // the distinct entities plus the distinct exchanges, counted without building any text. The
  // exchanges are views into `qsos`.
  QSet<int> entities;
  QSet<QStringView> exchanges;
  exchanges.reserve(unique.size());
  for (const QsoTableData* qso : unique) {
    const StationLookup worked(*dxcc_, qso->callsign);
    points += pointsFor_(worked, station);
    entities.insert(worked.dxccId());
    exchanges.insert(qso->exchangeCorrect);
  }
  const qint64 multCount = entities.size() + exchanges.size();
  return ScoreData(unique.size(), multCount, multCount * points);
}

CorrectnessType NumericScoreCalculator::calculateCorrectness(const QsoTableData& qso) const {
  return qso.callsign == qso.callsignCorrect && qso.exchange == qso.exchangeCorrect
             ? CorrectnessType::Correct
             : CorrectnessType::Incorrect;
}

}  // namespace voxpile::detail
