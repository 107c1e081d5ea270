/*
 * Converts operator input events (a key, an entry or a stop) to and from JSON. The object and text
 * forms are both built from one member list, and fromJson reads the same keys back through
 * nameKey, so a change to the keys has to be made on both sides. Which members an event has
 * depends on its kind.
 */
#include "training/operator_input_event.h"

#include <QList>
#include <utility>

#include "training/ordered_json.h"
#include "training/record_decode_error.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// The key naming an event's `name` in its JSON form.
QString nameKey(OperatorInputEvent::Kind kind) {
  // Writing and reading both take the key from here, so the two cannot drift apart. It differs by
  // kind: "key", "field" or "reason".
  switch (kind) {
    case OperatorInputEvent::Kind::Key:
      return u"key"_s;
    case OperatorInputEvent::Kind::Entry:
      return u"field"_s;
    case OperatorInputEvent::Kind::Stop:
      return u"reason"_s;
  }
  return {};
}

// A list of pairs keeps the members in this order, which a QJsonObject would not, as it sorts its
// keys.
QList<std::pair<QString, QJsonValue>> members(const OperatorInputEvent& event) {
  QList<std::pair<QString, QJsonValue>> list{
      {u"elapsedMs"_s, event.elapsedMs()},
      {u"type"_s, event.type()},
      {nameKey(event.kind()), event.name()},
  };
  // An entry carries its text and no turn; a key or a stop carries its turn and no text.
  if (event.kind() == OperatorInputEvent::Kind::Entry) {
    list.append({u"text"_s, event.text()});
  } else {
    list.append({u"turn"_s, event.turn()});
  }
  return list;
}

}  // namespace

OperatorInputEvent OperatorInputEvent::key(qint64 elapsedMs, const QString& key, qint64 turn) {
  return {Kind::Key, elapsedMs, key, {}, turn};
}

OperatorInputEvent OperatorInputEvent::entry(qint64 elapsedMs, const QString& field,
                                             const QString& text) {
  // The turn of 0 is a filler that is not written out. fromJson fills in the same 0, so an entry
  // survives the round trip unchanged.
  return {Kind::Entry, elapsedMs, field, text, 0};
}

OperatorInputEvent OperatorInputEvent::stop(qint64 elapsedMs, const QString& reason,
                                            qint64 turn) {
  return {Kind::Stop, elapsedMs, reason, {}, turn};
}

bool OperatorInputEvent::isInputType(QStringView eventType) {
  return eventType == kKeyType || eventType == kEntryType || eventType == kStopType;
}

QString OperatorInputEvent::type() const {
  switch (kind_) {
    case Kind::Key:
      return kKeyType.toString();
    case Kind::Entry:
      return kEntryType.toString();
    case Kind::Stop:
      return kStopType.toString();
  }
  return {};
}

QJsonObject OperatorInputEvent::toJson() const { return ordered_json::toObject(members(*this)); }

QString OperatorInputEvent::encode() const { return ordered_json::encodeObject(members(*this)); }

OperatorInputEvent OperatorInputEvent::fromJson(const QJsonObject& json) {
  using namespace ordered_json;
  const qint64 elapsedMs = requireWholeNumber(json, u"elapsedMs"_s);
  const QString type = requireText(json, u"type"_s);
  // Key is the starting value, so the last branch below only has to reject types that are none of
  // the three.
  Kind kind = Kind::Key;
  if (type == kEntryType) {
    kind = Kind::Entry;
  } else if (type == kStopType) {
    kind = Kind::Stop;
  } else if (type != kKeyType) {
    throw RecordDecodeError("operator input: unknown type \"" + type.toStdString() + "\"");
  }
  // The kind must be settled by now, since it decides which key holds the name.
  const QString name = requireText(json, nameKey(kind));
  // Only entry fields come from a fixed set; key names and stop reasons are taken as they are.
  if (kind == Kind::Entry && name != kCallField && name != kExchangeField) {
    throw RecordDecodeError("operator input: unknown field \"" + name.toStdString() + "\"");
  }
  // A member that belongs to another kind is neither required nor read: a "turn" in an entry is
  // ignored.
  const QString text = kind == Kind::Entry ? requireText(json, u"text"_s) : QString();
  const qint64 turn = kind == Kind::Entry ? 0 : requireWholeNumber(json, u"turn"_s);
  return {kind, elapsedMs, name, text, turn};
}

OperatorInputEvent OperatorInputEvent::decode(const QString& text) {
  return fromJson(ordered_json::parseObject(text, "operator input"));
}

}  // namespace voxpile
