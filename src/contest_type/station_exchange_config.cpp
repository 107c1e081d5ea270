/*
 * Keeps the exchange values in a map and converts them to and from JSON text. Reading is lenient,
 * so unusable input gives an empty configuration instead of an error. A change is made on a copy,
 * which the caller has to store again.
 */
#include "contest_type/station_exchange_config.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace voxpile {
namespace {
const QString kValuesKey = QStringLiteral("values");
}

StationExchangeConfig StationExchangeConfig::fromJson(const QJsonObject& json) {
  const QJsonValue values = json.value(kValuesKey);
  if (!values.isObject()) return {};
  QMap<QString, QString> map;
  const QJsonObject object = values.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    // Other JSON types are dropped, not converted: "25" is kept, the number 25 is not.
    if (it.value().isString()) map.insert(it.key(), it.value().toString());
  }
  return StationExchangeConfig(std::move(map));
}

StationExchangeConfig StationExchangeConfig::fromJsonText(const QString& text) {
  if (text.isEmpty()) return {};
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  // A valid document can still be an array, which holds no named entries to read.
  if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
  return fromJson(document.object());
}

QJsonObject StationExchangeConfig::toJson() const {
  QJsonObject values;
  for (auto it = values_.begin(); it != values_.end(); ++it) values.insert(it.key(), it.value());
  return QJsonObject{{kValuesKey, values}};
}

QString StationExchangeConfig::toJsonText() const {
  return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

std::optional<QString> StationExchangeConfig::operator[](const QString& key) const {
  const auto it = values_.constFind(key);
  // An absent key gives none, which is distinct from a key stored with empty text.
  if (it == values_.constEnd()) return std::nullopt;
  return *it;
}

StationExchangeConfig StationExchangeConfig::withValue(const QString& key,
                                                       const QString& value) const {
  QMap<QString, QString> values = values_;
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty()) {
    // Removing the key, not storing empty text, lets the field's default apply again.
    values.remove(key);
  } else {
    values.insert(key, trimmed);
  }
  return StationExchangeConfig(std::move(values));
}

// Rebuilds the text from what was read: malformed stored text is replaced by one holding just the
// new value, and anything fromJson skipped is gone afterwards.
QString stationExchangeJsonWithValue(const QString& storedText, const QString& key,
                                     const QString& value) {
  return StationExchangeConfig::fromJsonText(storedText).withValue(key, value).toJsonText();
}

}  // namespace voxpile
