// The operator's own exchange values for one contest, keyed by field key.
//
// Stored per contest under setting_station_exchange_<contest id> as the JSON text
// {"values": {"<key>": "<text>", ...}}.
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

namespace voxpile {

class StationExchangeConfig {
 public:
  StationExchangeConfig() = default;
  explicit StationExchangeConfig(QMap<QString, QString> values) : values_(std::move(values)) {}

  // Copies the entries of "values" whose value is a text; a missing "values", or one that is not
  // an object, gives the empty configuration.
  static StationExchangeConfig fromJson(const QJsonObject& json);
  // The stored setting text: absent, empty, malformed or not a JSON object gives the empty
  // configuration, without complaint.
  static StationExchangeConfig fromJsonText(const QString& text);
  // {"values": {...}}
  QJsonObject toJson() const;
  // The compact JSON text to store.
  QString toJsonText() const;

  const QMap<QString, QString>& values() const { return values_; }
  // The stored text for `key`, or none.
  std::optional<QString> operator[](const QString& key) const;
  // A copy with the trimmed value stored under `key`, or without `key` when the trimmed value is
  // empty.
  StationExchangeConfig withValue(const QString& key, const QString& value) const;

  friend bool operator==(const StationExchangeConfig&, const StationExchangeConfig&) = default;

 private:
  QMap<QString, QString> values_;
};

// The settings side of setStationExchangeValue: the stored text with one value changed (see
// withValue), as the text to store back.
QString stationExchangeJsonWithValue(const QString& storedText, const QString& key,
                                     const QString& value);

}  // namespace voxpile
