/*
 * Scores a CQ WPX log and grades single contacts. The score goes once over the rows uniqueQsoRows
 * keeps, adding base points and collecting distinct prefixes.
 */
#include "contest_type/wpx_score_calculator.h"

#include <QSet>

#include "callsign/callsign_text.h"
#include "dxcc/dxcc_manager.h"

namespace voxpile {

ScoreData WpxScoreCalculator::calculateScore(const QList<QsoTableData>& qsos) const {
  const QList<const QsoTableData*> unique = uniqueQsoRows(qsos);
  qint64 points = 0;
  QSet<QStringView> prefixes;  // views into `qsos`
  prefixes.reserve(unique.size());
  for (const QsoTableData* qso : unique) {
    points += obtainQsoBasePoint(*qso);
    prefixes.insert(extractPrefixView(qso->callsign));
  }
  const qint64 mults = prefixes.size();
  // Two kept contacts worth 3 and 1 points with different prefixes give 2 * 4 = 8.
  return ScoreData(unique.size(), mults, mults * points);
}

CorrectnessType WpxScoreCalculator::calculateCorrectness(const QsoTableData& qso) const {
  const bool callsignRight = qso.callsign == qso.callsignCorrect;
  if (callsignRight && qso.exchange == qso.exchangeCorrect) return CorrectnessType::Correct;
  return callsignRight ? CorrectnessType::Incorrect : CorrectnessType::Penalty;
}

int WpxScoreCalculator::obtainQsoBasePoint(const QsoTableData& qso) const {
  // With an empty myContinent_, a known continent counts as different and earns 3.
  const QString continent = dxcc_->findCallSignContinent(qso.callsign);
  return !continent.isEmpty() && continent != myContinent_ ? 3 : 1;
}

}  // namespace voxpile
