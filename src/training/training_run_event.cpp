/*
 * Builds the events of a session's log, which are answers of the other stations or messages of the
 * operator's keyer, and converts them to and from JSON. Both kinds share one set of fields and
 * differ by their type; a keyer event adds a message id and a recording. Reading is lenient about
 * absent keys but refuses a recording that cannot be restored.
 */
#include "training/training_run_event.h"

#include <QJsonArray>
#include <utility>

#include "training/contest_answer.h"
#include "training/ordered_json.h"
#include "training/record_decode_error.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

QList<std::pair<QString, QJsonValue>> members(const TrainingRunEvent& event) {
  QList<std::pair<QString, QJsonValue>> json{
      {u"elapsedMs"_s, event.elapsedMs()},
      {u"type"_s, event.type()},
      {u"callsign"_s, event.callsign()},
      {u"exchange"_s, event.exchange()},
      {u"pileupCallsigns"_s, QJsonArray::fromStringList(event.pileupCallsigns())},
      {u"modeId"_s, event.modeId()},
  };
  // The last two keys are written only when they have content, so an event without them has just
  // the six keys above.
  if (!event.keyerMessage().isEmpty()) json.append({u"message"_s, event.keyerMessage()});
  if (!event.recording().isEmpty()) {
    // qCompress gives binary data, which JSON text cannot hold, hence base64. Reading undoes the
    // steps in reverse order.
    json.append({u"recording"_s, QString::fromLatin1(qCompress(event.recording()).toBase64())});
  }
  return json;
}

}  // namespace

TrainingRunEvent TrainingRunEvent::fromAnswer(qint64 elapsedMs, const ContestAnswer& answer) {
  // The type is not set here, so the event keeps the default of Fields.
  Fields fields;
  fields.elapsedMs = elapsedMs;
  fields.callsign = answer.call();
  fields.exchange = answer.exchange();
  fields.pileupCallsigns = answer.pileupCallsigns();
  fields.modeId = answer.mode().id();
  return TrainingRunEvent(std::move(fields));
}

TrainingRunEvent TrainingRunEvent::fromKeyerMessage(qint64 elapsedMs, QString messageId,
                                                    QByteArray pcm) {
  // Callsign, exchange, pile-up and mode stay at their defaults, as a keyer event describes the
  // operator's own message.
  Fields fields;
  fields.elapsedMs = elapsedMs;
  fields.type = kKeyerType.toString();
  return TrainingRunEvent(std::move(fields), std::move(messageId), std::move(pcm));
}

QJsonObject TrainingRunEvent::toJson() const { return ordered_json::toObject(members(*this)); }

QString TrainingRunEvent::encode() const { return ordered_json::encodeObject(members(*this)); }

TrainingRunEvent TrainingRunEvent::fromJson(const QJsonObject& json) {
  using namespace ordered_json;
  Fields fields;
  // An absent key takes a default instead of failing, so an entry without a type is read as an
  // answer.
  fields.elapsedMs = readWholeNumber(json, u"elapsedMs"_s).value_or(0);
  fields.type = readText(json, u"type"_s).value_or(kAnswerType.toString());
  fields.callsign = readText(json, u"callsign"_s).value_or(QString());
  fields.exchange = readText(json, u"exchange"_s).value_or(QString());
  fields.pileupCallsigns = readTexts(json, u"pileupCallsigns"_s).value_or(QStringList());
  fields.modeId = readText(json, u"modeId"_s).value_or(QString());
  QString message = readText(json, u"message"_s).value_or(QString());
  QByteArray pcm;
  if (const std::optional<QString> recording = readText(json, u"recording"_s)) {
    // By default Qt skips characters that are not base64; this option reports them, so a damaged
    // recording is not turned into other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(recording->toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw RecordDecodeError("training event: recording is not base64");
    if (!decoded.decoded.isEmpty()) pcm = qUncompress(decoded.decoded);
    // qUncompress returns an empty array on failure, so empty output from non-empty input counts
    // as damage. An empty recording text passes as no recording; members() never writes an empty
    // clip, so the two cases do not mix.
    if (pcm.isEmpty() && !decoded.decoded.isEmpty()) {
      throw RecordDecodeError("training event: recording is not a compressed clip");
    }
  }
  return TrainingRunEvent(std::move(fields), std::move(message), std::move(pcm));
}

TrainingRunEvent TrainingRunEvent::decode(const QString& text) {
  return fromJson(ordered_json::parseObject(text, "training event"));
}

}  // namespace voxpile
