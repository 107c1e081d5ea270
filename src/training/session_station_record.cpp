/*
 * Converts the station settings of a session between AppSettings, a struct and JSON text. When a
 * session is recorded, fromSettings takes the values and encode writes them; for a replay, decode
 * rebuilds the struct and applyTo puts it back into settings. Both writers share one list of
 * members, which fixes the order of the keys, while reading refuses a record it cannot restore in
 * full.
 */
#include "training/session_station_record.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <utility>

#include "settings/app_settings.h"
#include "training/ordered_json.h"
#include "training/record_decode_error.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each info points to the bool member of BandConditions that it stands for. The ids come out in
// the order of bandConditionInfos(), so equal conditions give equal text.
QStringList conditionsOn(const BandConditions& band) {
  QStringList ids;
  for (const BandConditionInfo& info : bandConditionInfos()) {
    if (band.*info.flag) ids.append(info.id);
  }
  return ids;
}

QList<std::pair<QString, QJsonValue>> members(const SessionStationRecord& record) {
  // elapsedMs is a constant 0 and has no field in the struct, so fromJson does not read it back.
  return {
      {u"elapsedMs"_s, 0},
      {u"type"_s, SessionStationRecord::kType.toString()},
      {u"stationCallsign"_s, record.stationCallsign},
      {u"stationExchange"_s, record.stationExchangeJson},
      {u"phonicTypeIndex"_s, record.phonicTypeIndex},
      {u"durationMinutes"_s, record.durationMinutes},
      {u"bandConditions"_s, QJsonArray::fromStringList(conditionsOn(record.band))},
  };
}

}  // namespace

SessionStationRecord SessionStationRecord::fromSettings(const AppSettings& settings,
                                                        const QString& contestId) {
  // The values must follow the order in which the fields are declared. phonicTypeIndex and
  // durationMinutes have the same type, so swapping them would still compile.
  return {settings.stationCallsign(), settings.stationExchangeJson(contestId),
          settings.phonicTypeIndex(), settings.contestDuration(),
          BandConditions::fromSettings(settings)};
}

// The record does not hold its contest, so the caller must pass the one the session was for;
// otherwise the exchange settings land under another contest.
void SessionStationRecord::applyTo(AppSettings& settings, const QString& contestId) const {
  settings.setStationCallsign(stationCallsign);
  settings.setStationExchangeJson(contestId, stationExchangeJson);
  settings.setPhonicTypeIndex(phonicTypeIndex);
  settings.setContestDuration(durationMinutes);
  band.save(settings);
}

QJsonObject SessionStationRecord::toJson() const { return ordered_json::toObject(members(*this)); }

QString SessionStationRecord::encode() const { return ordered_json::encodeObject(members(*this)); }

SessionStationRecord SessionStationRecord::fromJson(const QJsonObject& json) {
  using namespace ordered_json;
  if (requireText(json, u"type"_s) != kType) {
    throw RecordDecodeError("station record: the type is not \"station\"");
  }
  SessionStationRecord record;
  record.stationCallsign = requireText(json, u"stationCallsign"_s);
  record.stationExchangeJson = requireText(json, u"stationExchange"_s);
  record.phonicTypeIndex = requireWholeNumber(json, u"phonicTypeIndex"_s);
  record.durationMinutes = requireWholeNumber(json, u"durationMinutes"_s);
  const std::optional<QStringList> on = readTexts(json, u"bandConditions"_s);
  if (!on) throw RecordDecodeError("station record: no band conditions");
  // Starts with every condition off, so that one missing from the list is off whatever
  // BandConditions defaults to. An empty list thus means no conditions, while a missing list is an
  // error.
  record.band = BandConditions::allOff();
  for (const QString& id : *on) {
    bool known = false;
    for (const BandConditionInfo& info : bandConditionInfos()) {
      if (info.id != id) continue;
      record.band.*info.flag = true;
      known = true;
    }
    // Skipping an unknown id would quietly replay the session under other conditions than it had.
    // A repeated id does no harm, as it sets the same flag again.
    if (!known) throw RecordDecodeError("station record: unknown band condition " + id.toStdString());
  }
  return record;
}

SessionStationRecord SessionStationRecord::decode(const QString& text) {
  return fromJson(ordered_json::parseObject(text, "station record"));
}

}  // namespace voxpile
