// A session's log as the export formats write it (see log_formats.h): what was sent and logged
// in each contact, and the session it belongs to.
//
// A trainer has no radio, so every contact is written on one band: 20 m, 14200 kHz, SSB (upper
// sideband). Date and time of a contact are the session's start (UTC) plus the contact's session
// time. Every writer ends every line with CR LF.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "db/table_rows.h"
#include "training/training_run_review.h"

namespace voxpile {

class ContestType;

// The frequency every exported contact is logged on, in the 20 m band.
inline constexpr int kExportFrequencyKhz = 14200;
// The signal report both sides give in the trainer.
inline constexpr QStringView kExportReport = u"59";

// One logged contact as a log file holds it: what was sent and what was logged as received.
struct SessionLogEntry {
  qint64 elapsedSeconds = 0;  // session time of the contact
  QString call;               // the callsign the operator logged
  QString rstSent = kExportReport.toString();
  QString exchangeSent;       // the operator's own exchange for this contact
  QString rstReceived = kExportReport.toString();
  QString exchangeReceived;   // the exchange the operator logged

  bool operator==(const SessionLogEntry&) const = default;
};

// A whole session's log.
struct SessionLog {
  QString contestId;        // the trainer's contest id ("CQ-WPX", ...)
  QString contestName;      // its display name
  QString stationCallsign;  // the operator's callsign
  QDateTime startedAt;      // UTC
  qint64 claimedScore = 0;
  QString runId;
  qint64 questionSeed = 0;
  QList<SessionLogEntry> entries;  // in logging order
};

// The standard identifier of the contest with the trainer's `contestId`, as both Cabrillo's
// CONTEST: and ADIF's CONTEST_ID use it (ContestDefinition::standardContestId). An unknown id
// gives CQ-WPX-SSB, the contest the trainer falls back to.
QString standardContestId(QStringView contestId);

// When `entry` was logged: the session's start (UTC) plus its session time.
QDateTime contactTime(const SessionLog& log, const SessionLogEntry& entry);

// The log of `review`'s session from its logged rows (any order; written in id order, duplicates
// included). The n-th contact sent the exchange `contestType` builds for serial number n, as the
// session did. The station callsign is the one the rows were logged with, else `fallbackCallsign`.
SessionLog sessionLogFromQsos(const TrainingRunReview& review, const QList<QsoTableData>& rows,
                              const ContestType& contestType, const QString& fallbackCallsign);

}  // namespace voxpile
