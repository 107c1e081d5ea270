/*
 * Turns contact rows from the database into the judged rows the log shows, comparing what was
 * logged with the correct values. Stored rows are also checked for duplicates, while unstored ones
 * are marked and merged in by time.
 */
#include "ui/training/qso_result.h"

#include <QSet>
#include <algorithm>
#include <QStringList>

#include "common/time_format.h"
#include "contest_type/score_helpers.h"

namespace voxpile {

namespace {

QsoResult resultOf(const QsoTableData& row, bool duplicate) {
  QsoResult result;
  result.call = {row.callsign, row.callsign == row.callsignCorrect};
  result.exchange = {row.exchange, row.exchange == row.exchangeCorrect};
  result.utc = formatDuration(row.utcInSeconds);
  result.seconds = row.utcInSeconds;
  QStringList corrections;
  if (duplicate) corrections.append(QStringLiteral("DUPE"));
  if (!result.call.correct) corrections.append(row.callsignCorrect);
  if (!result.exchange.correct) corrections.append(row.exchangeCorrect);
  // The order is fixed: a duplicate with exchange 14 logged for a correct 15 reads "DUPE 15".
  result.corrections = corrections.join(u' ');
  return result;
}

}  // namespace

QList<QsoResult> qsoResultsFromRecords(const QList<QsoTableData>& rows) {
  QSet<qint64> uniqueIds;
  // A row whose id is not in this set is shown as a duplicate.
  for (const QsoTableData* row : uniqueQsoRows(rows)) uniqueIds.insert(row->id);

  QList<QsoResult> results;
  results.reserve(rows.size());
  for (const QsoTableData& row : rows) results.append(resultOf(row, !uniqueIds.contains(row.id)));
  return results;
}

QsoResult unstoredQsoResult(const QsoTableData& row) {
  QsoResult result = resultOf(row, false);
  result.stored = false;
  result.corrections = result.corrections.isEmpty()
                           ? QStringLiteral("NOT SAVED")
                           : QStringLiteral("NOT SAVED ") + result.corrections;
  return result;
}

QList<QsoResult> withUnstoredResults(QList<QsoResult> stored, const QList<QsoResult>& unstored) {
  for (const QsoResult& result : unstored) {
    // The search needs the rows in ascending time. An equal time goes last: into 10, 20, 20, 30 a
    // contact at 20 is inserted at index 3.
    auto at = std::upper_bound(
        stored.begin(), stored.end(), result.seconds,
        [](qint64 seconds, const QsoResult& other) { return seconds < other.seconds; });
    stored.insert(at, result);
  }
  return stored;
}

}  // namespace voxpile
