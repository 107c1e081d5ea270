/*
 * Builds JSON text member by member in the caller's order, and reads single members back with
 * strict checks of their kind. The read functions treat an absent and a null member alike as no
 * value, and throw RecordDecodeError through fail when the kind is wrong. The require functions
 * call them and turn no value into the same exception, so callers handle one error type. Nothing
 * is kept between calls.
 */
#include "training/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>
#include <cmath>

#include "common/json_text.h"
#include "training/record_decode_error.h"

namespace voxpile::ordered_json {
namespace {

[[noreturn]] void fail(const QString& key, const char* expected) {
  throw RecordDecodeError(
      QStringLiteral("\"%1\" is not %2").arg(key, QString::fromLatin1(expected)).toStdString());
}

bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

}  // namespace

// An empty list gives "{}". A key listed twice is written twice here, while toObject keeps only
// its last value, so keys should be unique if the two forms are to agree.
QString encodeObject(const QList<std::pair<QString, QJsonValue>>& members) {
  QByteArray text = "{";
  for (qsizetype i = 0; i < members.size(); ++i) {
    if (i > 0) text += ',';
    text += compactJsonText(members[i].first);
    text += ':';
    text += compactJsonText(members[i].second);
  }
  text += '}';
  return QString::fromUtf8(text);
}

QJsonObject toObject(const QList<std::pair<QString, QJsonValue>>& members) {
  QJsonObject json;
  for (const auto& [key, value] : members) json.insert(key, value);
  return json;
}

QJsonObject parseObject(const QString& text, const char* what) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    throw RecordDecodeError(std::string(what) +
                            " is not valid JSON: " + error.errorString().toStdString());
  }
  // Valid JSON can still be an array such as [1]; object() would then return an empty object
  // without any error.
  if (!document.isObject()) throw RecordDecodeError(std::string(what) + " is not a JSON object");
  return document.object();
}

std::optional<qint64> readWholeNumber(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (isAbsent(value)) return std::nullopt;
  if (!value.isDouble()) fail(key, "a number");
  // Qt reads an integer literal that fits in 64 bits as that integer: it is taken as it is, since
  // near the ends of the range it has no exact double.
  const QVariant exact = value.toVariant();
  if (exact.typeId() == QMetaType::LongLong) return exact.toLongLong();
  // Any other number is a double (an exponent, or an integer literal beyond 64 bits). 2^63 itself
  // is out of range; every double below it converts exactly.
  const double number = value.toDouble();
  // These tests must come before the cast, because converting a double outside the range of qint64
  // is undefined. 1e3 passes and gives 1000, 1.5 fails on trunc, and 1e19 fails because it is
  // above 2^63, about 9.2e18.
  if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 0x1p63) {
    fail(key, "a whole number");
  }
  return static_cast<qint64>(number);
}

std::optional<QString> readText(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (isAbsent(value)) return std::nullopt;
  if (!value.isString()) fail(key, "a text");
  return value.toString();
}

std::optional<QStringList> readTexts(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  if (isAbsent(value)) return std::nullopt;
  if (!value.isArray()) fail(key, "an array");
  QStringList texts;
  const QJsonArray array = value.toArray();
  texts.reserve(array.size());
  for (const QJsonValue& element : array) {
    // One element of another kind, null included, refuses the whole list; toString() would
    // otherwise turn it into an empty text.
    if (!element.isString()) fail(key, "an array of texts");
    texts.append(element.toString());
  }
  return texts;
}

qint64 requireWholeNumber(const QJsonObject& object, const QString& key) {
  // The test is on the optional, not on the number, so a stored 0 is returned and does not count
  // as missing.
  if (std::optional<qint64> number = readWholeNumber(object, key)) return *number;
  throw RecordDecodeError(QStringLiteral("\"%1\" is missing").arg(key).toStdString());
}

QString requireText(const QJsonObject& object, const QString& key) {
  if (std::optional<QString> text = readText(object, key)) return std::move(*text);
  throw RecordDecodeError(QStringLiteral("\"%1\" is missing").arg(key).toStdString());
}

}  // namespace voxpile::ordered_json
