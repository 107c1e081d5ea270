// JSON helpers shared by the training records.
//
// QJsonObject keeps its keys sorted, but the records are written with their keys in a fixed order,
// so their text is put together here member by member. The readers check kinds strictly: a record
// the program wrote itself that holds something else is malformed.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <utility>

namespace voxpile::ordered_json {

// A compact JSON object text with the members in the given order.
QString encodeObject(const QList<std::pair<QString, QJsonValue>>& members);

// The same members as a QJsonObject (which sorts its keys).
QJsonObject toObject(const QList<std::pair<QString, QJsonValue>>& members);

// Parses `text` as a JSON object; throws RecordDecodeError naming `what` otherwise.
QJsonObject parseObject(const QString& text, const char* what);

// Readers of one member. A member that is absent or null reads as none; one of another kind throws
// RecordDecodeError. Whole numbers must be integral JSON numbers.
std::optional<qint64> readWholeNumber(const QJsonObject& object, const QString& key);
std::optional<QString> readText(const QJsonObject& object, const QString& key);
std::optional<QStringList> readTexts(const QJsonObject& object, const QString& key);

// The same readers for members that must be present.
qint64 requireWholeNumber(const QJsonObject& object, const QString& key);
QString requireText(const QJsonObject& object, const QString& key);

}  // namespace voxpile::ordered_json
