// TrainingRunEvent: one entry of a session's recorded course, stored as the payload of an
// event_log_table row. The only kind written is "answer": an answer served, which is what a
// replay serves again.
//
// JSON form, keys in this order: {"elapsedMs": number, "type": text, "callsign": text,
// "exchange": text, "pileupCallsigns": [text, ...], "modeId": text}.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

namespace voxpile {

class ContestAnswer;

class TrainingRunEvent {
 public:
  static constexpr QStringView kAnswerType = u"answer";

  struct Fields {
    qint64 elapsedMs = 0;  // session time when the answer was served
    QString type = kAnswerType.toString();
    QString callsign;
    QString exchange;
    QStringList pileupCallsigns;
    QString modeId;

    bool operator==(const Fields&) const = default;
  };

  TrainingRunEvent() = default;
  explicit TrainingRunEvent(Fields fields) : fields_(std::move(fields)) {}

  // The "answer" event of `answer`, served `elapsedMs` into the session.
  static TrainingRunEvent fromAnswer(qint64 elapsedMs, const ContestAnswer& answer);

  // The members in the documented order are only kept by encode(); a QJsonObject sorts its keys.
  QJsonObject toJson() const;
  QString encode() const;
  // A missing or null key takes its default (0, "answer", empty texts and list); a value of
  // another kind throws RecordDecodeError: elapsedMs must be a whole number, the texts texts, and
  // pileupCallsigns an array of texts.
  static TrainingRunEvent fromJson(const QJsonObject& json);
  // fromJson of the text, which must be a JSON object.
  static TrainingRunEvent decode(const QString& text);

  qint64 elapsedMs() const { return fields_.elapsedMs; }
  const QString& type() const { return fields_.type; }
  const QString& callsign() const { return fields_.callsign; }
  const QString& exchange() const { return fields_.exchange; }
  const QStringList& pileupCallsigns() const { return fields_.pileupCallsigns; }
  const QString& modeId() const { return fields_.modeId; }

  bool operator==(const TrainingRunEvent&) const = default;

 private:
  Fields fields_;
};

}  // namespace voxpile
