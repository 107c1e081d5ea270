// The row types of the application database's tables.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace voxpile {

// One logged contact. `callsign` and `exchange` are what the operator logged; the "...Correct"
// fields are what the station really sent. utcInSeconds counts whole seconds since the session
// started.
struct QsoTableData {
  qint64 id = 0;
  qint64 utcInSeconds = 0;
  QString runId;
  QString stationCallsign;
  QString callsign;
  QString callsignCorrect;
  QString exchange;
  QString exchangeCorrect;

  bool operator==(const QsoTableData&) const = default;

  // Keys: id, utcInSeconds, runId, stationCallsign, callsign, callsignCorrect, exchange,
  // exchangeCorrect.
  QJsonObject toJson() const;
  // Missing or mistyped keys give the field's empty value.
  static QsoTableData fromJson(const QJsonObject& json);
};

// One logged contact with what its session's row says about it: the contest and the difficulty, both
// empty, and the start absent, for a contact of a session that has no row (one from before sessions
// were recorded). runStartedAtUtc is milliseconds since the epoch.
struct LoggedCopyRow {
  QsoTableData qso;
  QString contestId;
  QString difficultyId;
  std::optional<qint64> runStartedAtUtc;

  bool operator==(const LoggedCopyRow&) const = default;
};

// One entry of a run's event log. eventType is e.g. "answer"; payload is JSON text. createdAtUtc is
// milliseconds since the epoch and is set by insertEvents, one value for all rows written together.
struct EventLogTableData {
  qint64 id = 0;
  QString runId;
  qint64 elapsedMs = 0;
  QString eventType;
  QString payload;
  qint64 createdAtUtc = 0;

  bool operator==(const EventLogTableData&) const = default;
};

// One training session: what it was started with, and how it ended. Instants are milliseconds
// since the epoch; the end is absent while the session runs, and stays absent when it was cut
// short before it could end.
struct RunTableData {
  QString runId;
  QString contestId;
  QString contestName;
  QString modeId;
  QString difficultyId;
  qint64 questionSeed = 0;
  qint64 audioSeed = 0;
  QString appVersion;
  qint64 startedAtUtc = 0;
  std::optional<qint64> endedAtUtc;
  std::optional<QString> endReason;

  bool operator==(const RunTableData&) const = default;
};

// One row of the DXCC prefix table: a call prefix and the entity it belongs to.
struct PrefixTableData {
  qint64 id = 0;
  QString call;
  int dxccId = 0;
  QString continent;
  std::optional<int> cqz;
  std::optional<int> ituz;

  bool operator==(const PrefixTableData&) const = default;
};

}  // namespace voxpile
