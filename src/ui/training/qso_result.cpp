#include "ui/training/qso_result.h"

#include <QSet>
#include <QStringList>

#include "common/time_format.h"
#include "contest_type/score_helpers.h"

namespace voxpile {

QList<QsoResult> qsoResultsFromRecords(const QList<QsoTableData>& rows) {
  QSet<qint64> uniqueIds;
  for (const QsoTableData* row : uniqueQsoRows(rows)) uniqueIds.insert(row->id);

  QList<QsoResult> results;
  results.reserve(rows.size());
  for (const QsoTableData& row : rows) {
    QsoResult result;
    result.call = {row.callsign, row.callsign == row.callsignCorrect};
    result.exchange = {row.exchange, row.exchange == row.exchangeCorrect};
    result.utc = formatDuration(row.utcInSeconds);
    QStringList corrections;
    if (!uniqueIds.contains(row.id)) corrections.append(QStringLiteral("DUPE"));
    if (!result.call.correct) corrections.append(row.callsignCorrect);
    if (!result.exchange.correct) corrections.append(row.exchangeCorrect);
    result.corrections = corrections.join(u' ');
    results.append(std::move(result));
  }
  return results;
}

}  // namespace voxpile
