/*
 * Converts a QSO row to and from a JSON object, with the same key strings in both directions, so a
 * key changed on one side must change on the other.
 */
#include "db/table_rows.h"

#include <QJsonValue>

namespace voxpile {

QJsonObject QsoTableData::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("utcInSeconds"), utcInSeconds},
      {QStringLiteral("runId"), runId},
      {QStringLiteral("stationCallsign"), stationCallsign},
      {QStringLiteral("callsign"), callsign},
      {QStringLiteral("callsignCorrect"), callsignCorrect},
      {QStringLiteral("exchange"), exchange},
      {QStringLiteral("exchangeCorrect"), exchangeCorrect},
  };
}

// Never reports bad input: a missing key or a value of the wrong type becomes 0 or an empty
// string. For example, {"id": "7"} gives id 0, because toInteger() does not parse strings.
QsoTableData QsoTableData::fromJson(const QJsonObject& json) {
  QsoTableData row;
  row.id = json.value(QStringLiteral("id")).toInteger();
  row.utcInSeconds = json.value(QStringLiteral("utcInSeconds")).toInteger();
  row.runId = json.value(QStringLiteral("runId")).toString();
  row.stationCallsign = json.value(QStringLiteral("stationCallsign")).toString();
  row.callsign = json.value(QStringLiteral("callsign")).toString();
  row.callsignCorrect = json.value(QStringLiteral("callsignCorrect")).toString();
  row.exchange = json.value(QStringLiteral("exchange")).toString();
  row.exchangeCorrect = json.value(QStringLiteral("exchangeCorrect")).toString();
  return row;
}

}  // namespace voxpile
