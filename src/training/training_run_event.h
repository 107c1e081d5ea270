// TrainingRunEvent: one entry of a session's recorded course, stored as the payload of an
// event_log_table row. Two kinds are written: "answer", an answer served, which is what a replay
// serves again; and "keyer", a message the operator sent from their own recording, with the
// recording, which is what a replay sends again for that message.
//
// JSON form, keys in this order: {"elapsedMs": number, "type": text, "callsign": text,
// "exchange": text, "pileupCallsigns": [text, ...], "modeId": text}, a "keyer" event (whose
// answer keys are empty) followed by "message": text and "recording": text, the recording being
// the PCM clip (24 kHz mono 16-bit) zlib-compressed (qCompress) and then in base64. The two are
// left out when empty.
#pragma once

#include <QByteArray>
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
  static constexpr QStringView kKeyerType = u"keyer";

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
  // A "keyer" event: the message's id ("cq", "exchange", ...) and its recording's PCM.
  TrainingRunEvent(Fields fields, QString keyerMessage, QByteArray recording)
      : fields_(std::move(fields)),
        keyerMessage_(std::move(keyerMessage)),
        recording_(std::move(recording)) {}

  // The "answer" event of `answer`, served `elapsedMs` into the session.
  static TrainingRunEvent fromAnswer(qint64 elapsedMs, const ContestAnswer& answer);
  // The "keyer" event of the message `messageId` sent `elapsedMs` into the session from `pcm`.
  static TrainingRunEvent fromKeyerMessage(qint64 elapsedMs, QString messageId, QByteArray pcm);

  // The members in the documented order are only kept by encode(); a QJsonObject sorts its keys.
  QJsonObject toJson() const;
  QString encode() const;
  // A missing or null key takes its default (0, "answer", empty texts and list); a value of
  // another kind throws RecordDecodeError: elapsedMs must be a whole number, the texts texts, and
  // pileupCallsigns an array of texts, and a recording base64 of a zlib stream.
  static TrainingRunEvent fromJson(const QJsonObject& json);
  // fromJson of the text, which must be a JSON object.
  static TrainingRunEvent decode(const QString& text);

  qint64 elapsedMs() const { return fields_.elapsedMs; }
  const QString& type() const { return fields_.type; }
  const QString& callsign() const { return fields_.callsign; }
  const QString& exchange() const { return fields_.exchange; }
  const QStringList& pileupCallsigns() const { return fields_.pileupCallsigns; }
  const QString& modeId() const { return fields_.modeId; }
  const QString& keyerMessage() const { return keyerMessage_; }
  const QByteArray& recording() const { return recording_; }

  bool operator==(const TrainingRunEvent&) const = default;

 private:
  Fields fields_;
  QString keyerMessage_;
  QByteArray recording_;
};

}  // namespace voxpile
