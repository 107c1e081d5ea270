// OperatorInputEvent: one input of the operator that changed a running session, stored beside the
// "answer" events in the session's event log, so that the answers and these inputs replayed at
// their session times work the same contacts again.
//
// Kinds and JSON forms, keys in this order:
//   "key":   {"elapsedMs": n, "type": "key", "key": "submit", "turn": n}  a command, as the key
//            map resolved it ("cq", "exch", ... "hisCallAndMyExchange"), or "switchFields" for the
//            space bar;
//   "entry": {"elapsedMs": n, "type": "entry", "field": "call", "text": "K1ABC"}  the new text of
//            the Call ("call") or Exchange ("exchange") field after an edit;
//   "stop":  {"elapsedMs": n, "type": "stop", "reason": "stopped", "turn": n}  the end of the
//            session.
// elapsedMs is the session time in milliseconds, not rounded to the clock's second. "turn" is how
// many times the contact machine had changed state when the key acted or the session stopped: the
// session's own steps (a clip heard, a retry) take a few milliseconds more or less from one run to
// the next, and the turn puts each input back among them in the order it had.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace voxpile {

class OperatorInputEvent {
 public:
  enum class Kind { Key, Entry, Stop };

  static constexpr QStringView kKeyType = u"key";
  static constexpr QStringView kEntryType = u"entry";
  static constexpr QStringView kStopType = u"stop";
  static constexpr QStringView kCallField = u"call";
  static constexpr QStringView kExchangeField = u"exchange";
  static constexpr QStringView kSwitchFieldsKey = u"switchFields";

  static OperatorInputEvent key(qint64 elapsedMs, const QString& key, qint64 turn);
  static OperatorInputEvent entry(qint64 elapsedMs, const QString& field, const QString& text);
  static OperatorInputEvent stop(qint64 elapsedMs, const QString& reason, qint64 turn);

  // True for the event-log types of these events.
  static bool isInputType(QStringView eventType);

  Kind kind() const { return kind_; }
  // The event-log type: "key", "entry" or "stop".
  QString type() const;
  qint64 elapsedMs() const { return elapsedMs_; }
  // The command of a key, the field of an entry, the reason of a stop.
  const QString& name() const { return name_; }
  // The field's text of an entry; empty otherwise.
  const QString& text() const { return text_; }
  // The state changes made before a key acted or the session stopped; 0 for an entry.
  qint64 turn() const { return turn_; }

  QJsonObject toJson() const;
  QString encode() const;
  // Strict: every key of the kind must be there with its kind of value, and the type must be one
  // of the three; otherwise throws RecordDecodeError.
  static OperatorInputEvent fromJson(const QJsonObject& json);
  static OperatorInputEvent decode(const QString& text);

  bool operator==(const OperatorInputEvent&) const = default;

 private:
  OperatorInputEvent(Kind kind, qint64 elapsedMs, QString name, QString text, qint64 turn)
      : kind_(kind),
        elapsedMs_(elapsedMs),
        name_(std::move(name)),
        text_(std::move(text)),
        turn_(turn) {}

  Kind kind_ = Kind::Key;
  qint64 elapsedMs_ = 0;
  QString name_;
  QString text_;
  qint64 turn_ = 0;
};

}  // namespace voxpile
