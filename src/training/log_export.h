// A session's log in the two formats contest software reads: Cabrillo 3.0 (what contest sponsors
// accept) and ADIF 3.1 (what logging programs import).
//
// A trainer has no radio, so every contact is written on one band: 20 m, 14200 kHz, SSB (upper
// sideband). Date and time of a contact are the session's start (UTC) plus the contact's session
// time. Both writers end every line with CR LF.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "db/table_rows.h"
#include "training/training_run_review.h"

namespace voxpile {

class ContestType;

// The band every exported contact is logged on.
inline constexpr int kExportFrequencyKhz = 14200;
inline constexpr QStringView kExportCabrilloBand = u"20M";
inline constexpr QStringView kExportAdifBand = u"20m";
// The signal report both sides give in the trainer.
inline constexpr QStringView kExportReport = u"59";

enum class LogFormat { Cabrillo, Adif };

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

// The contest's standard identifier, as both Cabrillo's CONTEST: and ADIF's CONTEST_ID use it:
// CQ-WPX-SSB, CQ-WW-SSB, ARRL-DX-SSB, IARU-HF, JIDX-SSB. An unknown id gives CQ-WPX-SSB, the
// contest the trainer falls back to.
QString standardContestId(QStringView contestId);

// The log of `review`'s session from its logged rows (any order; written in id order, duplicates
// included). The n-th contact sent the exchange `contestType` builds for serial number n, as the
// session did. The station callsign is the one the rows were logged with, else `fallbackCallsign`.
SessionLog sessionLogFromQsos(const TrainingRunReview& review, const QList<QsoTableData>& rows,
                              const ContestType& contestType, const QString& fallbackCallsign);

// The Cabrillo 3.0 text: header, one QSO: line per contact, END-OF-LOG:. `createdBy` names the
// program (CREATED-BY:).
QByteArray writeCabrillo(const SessionLog& log, const QString& createdBy);

// The ADIF 3.1 text (.adi): a header ending in <EOH>, then one record per contact ending in <EOR>.
// `createdAt` is the header's CREATED_TIMESTAMP (UTC).
QByteArray writeAdif(const SessionLog& log, const QString& programVersion,
                     const QDateTime& createdAt);

// The text of `log` in `format`.
QByteArray writeSessionLog(LogFormat format, const SessionLog& log, const QString& programVersion,
                           const QDateTime& createdAt);

// A file name to offer for the log: "<CALL>-<CONTEST>-<yyyyMMdd>-<HHmm>" with ".log" (Cabrillo)
// or ".adi" (ADIF); characters a file name should not hold become "-".
QString suggestedLogFileName(LogFormat format, const SessionLog& log);
// The save dialog's filter of the format, e.g. "Cabrillo log (*.log *.cbr)".
QString logFileFilter(LogFormat format);

}  // namespace voxpile
