#include "settings/settings_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "common/atomic_file.h"
#include "common/json_text.h"

namespace voxpile {
namespace {

// ---- Writing ------------------------------------------------------------------------------------

// Texts are escaped as Qt escapes them, lone surrogates included, with U+FEFF kept as \ufeff.
void appendJsonString(QByteArray& out, const QString& text) { out.append(compactJsonText(text)); }

// A real number always carries a fraction or an exponent, so it reads back as a real number.
void appendReal(QByteArray& out, double value) {
  if (!std::isfinite(value)) {  // JSON has no such numbers; the setter refuses them
    out.append("null");
    return;
  }
  QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
  if (!text.contains('.') && !text.contains('e')) text.append(".0");
  out.append(text);
}

void appendValue(QByteArray& out, const SettingValue& value) {
  if (const auto* text = std::get_if<QString>(&value)) {
    appendJsonString(out, *text);
  } else if (const auto* whole = std::get_if<qint64>(&value)) {
    out.append(QByteArray::number(*whole));
  } else if (const auto* real = std::get_if<double>(&value)) {
    appendReal(out, *real);
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    out.append(*flag ? "true" : "false");
  } else if (const auto* list = std::get_if<QStringList>(&value)) {
    out.append('[');
    for (qsizetype i = 0; i < list->size(); ++i) {
      if (i > 0) out.append(", ");
      appendJsonString(out, list->at(i));
    }
    out.append(']');
  } else {
    out.append(compactJsonText(std::get<QJsonValue>(value)));
  }
}

// ---- Reading ------------------------------------------------------------------------------------
//
// Qt's JSON reader turns every number with an integral value into an integer, "3.0" included, so
// the kind of a number is taken from how it is written in the text. The text has already been
// checked by Qt when these run, so they only need to find their way through valid JSON.

qsizetype skipSpace(const QByteArray& json, qsizetype pos) {
  while (pos < json.size() &&
         (json[pos] == ' ' || json[pos] == '\t' || json[pos] == '\n' || json[pos] == '\r')) {
    ++pos;
  }
  return pos;
}

// `pos` is at the opening quote; returns the position after the closing one.
qsizetype skipString(const QByteArray& json, qsizetype pos) {
  ++pos;
  while (pos < json.size() && json[pos] != '"') pos += json[pos] == '\\' ? 2 : 1;
  return std::min(pos + 1, json.size());
}

// `pos` is at the first character of a value; returns the position after it.
qsizetype skipValue(const QByteArray& json, qsizetype pos) {
  if (pos >= json.size()) return pos;
  if (json[pos] == '"') return skipString(json, pos);
  if (json[pos] == '{' || json[pos] == '[') {
    int depth = 0;
    while (pos < json.size()) {
      const char c = json[pos];
      if (c == '"') {
        pos = skipString(json, pos);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      ++pos;
      if (depth == 0) break;
    }
    return pos;
  }
  while (pos < json.size() && !QByteArrayView(",}] \t\r\n").contains(json[pos])) ++pos;
  return pos;
}

// The keys of the top-level object whose values are numbers written with a fraction or exponent.
QSet<QString> realNumberKeys(const QByteArray& json) {
  QSet<QString> keys;
  qsizetype pos = json.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  pos = skipSpace(json, pos);
  if (pos >= json.size() || json[pos] != '{') return keys;
  pos = skipSpace(json, pos + 1);
  while (pos < json.size() && json[pos] == '"') {
    const qsizetype keyEnd = skipString(json, pos);
    // The key text with its escapes resolved by Qt, to match the keys of the parsed object.
    const QString key =
        QJsonDocument::fromJson('[' + json.mid(pos, keyEnd - pos) + ']').array().at(0).toString();
    pos = skipSpace(json, keyEnd);
    if (pos < json.size() && json[pos] == ':') pos = skipSpace(json, pos + 1);
    const qsizetype valueEnd = skipValue(json, pos);
    const QByteArrayView literal(json.constData() + pos, valueEnd - pos);
    // Whatever is not a text, an object, an array or a keyword is a number, however Qt lets it
    // start (".5" included).
    const bool number = !literal.isEmpty() && literal[0] != '"' && literal[0] != '{' &&
                        literal[0] != '[' && literal != "true" && literal != "false" &&
                        literal != "null";
    if (number && (literal.contains('.') || literal.contains('e') || literal.contains('E'))) {
      keys.insert(key);
    } else {
      keys.remove(key);  // a later duplicate key wins, as in the parsed object
    }
    pos = skipSpace(json, valueEnd);
    if (pos < json.size() && json[pos] == ',') pos = skipSpace(json, pos + 1);
  }
  return keys;
}

SettingValue decodeValue(const QJsonValue& value, bool writtenAsReal) {
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Bool:
      return value.toBool();
    case QJsonValue::Double: {
      // An integer literal too large for 64 bits arrives as a real number.
      const QVariant number = value.toVariant();
      if (!writtenAsReal && number.typeId() == QMetaType::LongLong) return number.toLongLong();
      return value.toDouble();
    }
    case QJsonValue::Array: {
      const QJsonArray array = value.toArray();
      QStringList texts;
      texts.reserve(array.size());
      for (const QJsonValue& element : array) {
        if (!element.isString()) return value;
        texts.append(element.toString());
      }
      return texts;
    }
    default:
      return value;
  }
}

// Renames the file at `path` out of the way; returns the new path, or empty with `error` set.
QString moveAside(const QString& path, const QString& label, QString* error) {
  const QString base =
      path + u'.' + label + u'-' +
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  QString target = base;
  for (int n = 2; QFileInfo::exists(target); ++n) target = base + u'-' + QString::number(n);
  QFile file(path);
  if (!file.rename(target)) {
    *error = file.errorString();
    return {};
  }
  return target;
}

}  // namespace

QByteArray SettingsFile::encode(const SettingValues& values) {
  if (values.isEmpty()) return QByteArrayLiteral("{}\n");
  QStringList keys = values.keys();
  std::sort(keys.begin(), keys.end());
  QByteArray out = QByteArrayLiteral("{\n");
  for (qsizetype i = 0; i < keys.size(); ++i) {
    out.append("  ");
    appendJsonString(out, keys[i]);
    out.append(": ");
    appendValue(out, values.value(keys[i]));
    out.append(i + 1 < keys.size() ? ",\n" : "\n");
  }
  out.append("}\n");
  return out;
}

std::optional<SettingValues> SettingsFile::decode(const QByteArray& json, QString* error) {
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    if (error)
      *error = parseError.errorString() + QStringLiteral(" at offset ") +
               QString::number(parseError.offset);
    return std::nullopt;
  }
  if (!document.isObject()) {
    if (error) *error = QStringLiteral("the top level is not an object");
    return std::nullopt;
  }
  const QSet<QString> reals = realNumberKeys(json);
  const QJsonObject object = document.object();
  SettingValues values;
  values.reserve(object.size());
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    values.insert(it.key(), decodeValue(it.value(), reals.contains(it.key())));
  }
  return values;
}

SettingsFileRead SettingsFile::read(const QString& path) {
  SettingsFileRead result;
  QFile file(path);
  if (!file.exists()) return result;

  QByteArray bytes;
  if (!file.open(QIODevice::ReadOnly)) {
    result.outcome = SettingsFileRead::Outcome::Unreadable;
    result.problem = file.errorString();
  } else {
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
      result.outcome = SettingsFileRead::Outcome::Unreadable;
      result.problem = file.errorString();
    }
    file.close();
  }

  if (result.outcome == SettingsFileRead::Outcome::Missing) {
    if (std::optional<SettingValues> values = decode(bytes, &result.problem)) {
      result.outcome = SettingsFileRead::Outcome::Loaded;
      result.values = std::move(*values);
      return result;
    }
    result.outcome = SettingsFileRead::Outcome::Corrupt;
  }

  const bool corrupt = result.outcome == SettingsFileRead::Outcome::Corrupt;
  result.keptAs = moveAside(
      path, corrupt ? QStringLiteral("corrupt") : QStringLiteral("unreadable"), &result.moveError);
  return result;
}

std::optional<QString> SettingsFile::write(const QString& path, const QByteArray& bytes) {
  const QString directory = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(directory)) return QStringLiteral("cannot create directory ") + directory;
  return writeFileAtomically(path, bytes);
}

}  // namespace voxpile
