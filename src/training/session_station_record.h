// SessionStationRecord: the operator's settings a session was started with that shape what
// happens in it: the station callsign, the station's exchange settings for the contest, the
// spelling alphabet of the operator's voice, the session's length and the band conditions. Stored
// as the first entry of the session's event log (type "station"), so that the session can be
// replayed later with the settings it had, whatever the operator changed since.
//
// JSON form, keys in this order: {"elapsedMs": 0, "type": "station", "stationCallsign": text,
// "stationExchange": text (the stored exchange settings of the contest, empty when none),
// "phonicTypeIndex": n, "durationMinutes": n, "bandConditions": [ids of the conditions on]}.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "training/band_conditions.h"

namespace voxpile {

class AppSettings;

struct SessionStationRecord {
  static constexpr QStringView kType = u"station";

  QString stationCallsign;
  QString stationExchangeJson;
  qint64 phonicTypeIndex = 0;
  qint64 durationMinutes = 0;
  BandConditions band;

  // What `settings` hold now for a session of `contestId`.
  static SessionStationRecord fromSettings(const AppSettings& settings, const QString& contestId);
  // Writes the record into `settings` for a session of `contestId`.
  void applyTo(AppSettings& settings, const QString& contestId) const;

  QJsonObject toJson() const;
  QString encode() const;
  // Strict: every key present with its kind; throws RecordDecodeError otherwise.
  static SessionStationRecord fromJson(const QJsonObject& json);
  static SessionStationRecord decode(const QString& text);

  bool operator==(const SessionStationRecord&) const = default;
};

}  // namespace voxpile
