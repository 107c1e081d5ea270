/*
 * Builds the neutral log that the export writers work from. Session data comes from the review's
 * metadata, contacts from the stored rows, and the exchanges the operator sent, which are not read
 * from the rows, are made anew by the contest type. Contact times stay relative to the start until
 * a writer asks for the date and time.
 */
#include "training/log_export.h"

#include <algorithm>

#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"

namespace voxpile {

QString standardContestId(QStringView contestId) {
  return ContestRegistry::byId(contestId).standardContestId();
}

QDateTime contactTime(const SessionLog& log, const SessionLogEntry& entry) {
  // A negative session time counts as 0, so no contact comes before the start. A start at 23:59:30
  // plus 45 s gives 00:00:15 on the next day.
  return log.startedAt.toUTC().addSecs(std::max<qint64>(0, entry.elapsedSeconds));
}

SessionLog sessionLogFromQsos(const TrainingRunReview& review, const QList<QsoTableData>& rows,
                              const ContestType& contestType, const QString& fallbackCallsign) {
  const TrainingRunMetadata& metadata = review.metadata();
  SessionLog log;
  log.contestId = metadata.contestId();
  log.contestName = metadata.contestName();
  log.startedAt = metadata.startedAt().toUTC();
  log.claimedScore = review.score();
  log.runId = metadata.runId();
  log.questionSeed = metadata.questionSeed();

  QList<QsoTableData> ordered = rows;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const QsoTableData& a, const QsoTableData& b) { return a.id < b.id; });
  for (const QsoTableData& row : ordered) {
    // The first callsign in id order that is not blank wins; later rows cannot change it.
    if (log.stationCallsign.isEmpty()) log.stationCallsign = row.stationCallsign.trimmed();
  }
  if (log.stationCallsign.isEmpty()) log.stationCallsign = fallbackCallsign.trimmed();

  log.entries.reserve(ordered.size());
  // Numbers start at 1 and go up with every row in id order. Leaving out or reordering rows here
  // would shift the serial numbers of the contacts after them.
  int serial = 0;
  for (const QsoTableData& row : ordered) {
    SessionLogEntry entry;
    entry.elapsedSeconds = row.utcInSeconds;
    entry.call = row.callsign.trimmed();
    entry.exchangeSent = contestType.buildMyExchange(++serial);
    entry.exchangeReceived = row.exchange.trimmed();
    log.entries.append(std::move(entry));
  }
  return log;
}

}  // namespace voxpile
