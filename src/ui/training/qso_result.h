// The contacts of one run as the QSO log shows them: what was logged, whether it was right, and
// what it should have been.
#pragma once

#include <QList>
#include <QString>

#include "db/table_rows.h"

namespace voxpile {

// One logged value, and whether it equals what the station really sent.
struct QsoResultField {
  QString text;
  bool correct = true;

  friend bool operator==(const QsoResultField&, const QsoResultField&) = default;
};

// One row of the log.
struct QsoResult {
  QsoResultField call;
  QsoResultField exchange;
  // The session time of the contact, "HH:MM:SS".
  QString utc;
  // "DUPE" for a repeated station, then the correct callsign and the correct exchange where the
  // logged ones differ, joined by blanks; empty for a clean contact.
  QString corrections;
  QString rst = QStringLiteral("59");
  // False for a contact the log could not store (the disk full): shown, marked, and lost at exit.
  bool stored = true;
  // Session seconds, to put the unstored contacts in their place among the stored ones.
  qint64 seconds = 0;

  friend bool operator==(const QsoResult&, const QsoResult&) = default;
};

// One result per row, in the order given. Values are compared exactly, letter case included; a
// row is a duplicate when an earlier row (smaller id) of its run logged the same station.
QList<QsoResult> qsoResultsFromRecords(const QList<QsoTableData>& rows);

// The marked row of a contact the log could not store: "NOT SAVED" leads its corrections.
QsoResult unstoredQsoResult(const QsoTableData& row);

// The stored results with the unstored ones put in by session time, after stored contacts of the
// same second.
QList<QsoResult> withUnstoredResults(QList<QsoResult> stored, const QList<QsoResult>& unstored);

}  // namespace voxpile
