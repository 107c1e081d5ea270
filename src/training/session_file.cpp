/*
 * Writes a finished session as indented JSON with a SHA-256 digest, and reads it back. encode
 * gathers the members, picks the format version and adds the digest last. decode checks JSON,
 * format name and version before it reads members, and the helpers' RecordDecodeError becomes a
 * SessionFileError there. A digest that does not match is reported as a flag beside the content,
 * not as an error.
 */
#include "training/session_file.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "training/ordered_json.h"
#include "training/record_decode_error.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

const QString kDigestKey = u"digest"_s;
const QString kRecordingsKey = u"recordings"_s;

// Takes a copy, so removing the digest leaves the caller's object alone. The removal lets encode,
// which has no digest yet, and decode, which has one, hash the same content. Hashing the compact
// form makes the file's indentation irrelevant.
QString digestOf(QJsonObject content) {
  content.remove(kDigestKey);
  const QByteArray canonical = QJsonDocument(content).toJson(QJsonDocument::Compact);
  return QString::fromLatin1(
      QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex());
}

QJsonObject contactJson(const QsoTableData& row) {
  return {{u"elapsedSeconds"_s, row.utcInSeconds}, {u"stationCallsign"_s, row.stationCallsign},
          {u"call"_s, row.callsign},               {u"callCorrect"_s, row.callsignCorrect},
          {u"exchange"_s, row.exchange},           {u"exchangeCorrect"_s, row.exchangeCorrect}};
}

// An empty text is accepted, but an absent or null member throws. The keys must stay the same as
// in contactJson.
QsoTableData contactFromJson(const QJsonObject& json) {
  using namespace ordered_json;
  QsoTableData row;
  row.utcInSeconds = requireWholeNumber(json, u"elapsedSeconds"_s);
  row.stationCallsign = requireText(json, u"stationCallsign"_s);
  row.callsign = requireText(json, u"call"_s);
  row.callsignCorrect = requireText(json, u"callCorrect"_s);
  row.exchange = requireText(json, u"exchange"_s);
  row.exchangeCorrect = requireText(json, u"exchangeCorrect"_s);
  return row;
}

TrainingRunEvent recordingFromJson(const QJsonObject& json) {
  TrainingRunEvent event = TrainingRunEvent::fromJson(json);
  // The event may decode well and still be of another type or carry no recording; either refuses
  // the file.
  if (event.type() != TrainingRunEvent::kKeyerType || event.recording().isEmpty()) {
    throw RecordDecodeError("an entry of \"recordings\" is not a recorded message");
  }
  return event;
}

QJsonArray requireArray(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (!value.isArray()) throw RecordDecodeError("\"" + key.toStdString() + "\" is not a list");
  return value.toArray();
}

QJsonObject requireObject(const QJsonValue& value, const QString& what) {
  if (!value.isObject()) throw RecordDecodeError(what.toStdString() + " is not an object");
  return value.toObject();
}

// T has to be named by the caller, since it cannot be deduced from the arguments. The order of the
// array is kept, and the first bad entry ends the reading with an exception.
template <typename T, typename Decode>
QList<T> readList(const QJsonObject& json, const QString& key, Decode decode) {
  QList<T> items;
  for (const QJsonValue& value : requireArray(json, key)) {
    items.append(decode(requireObject(value, u"an entry of \"%1\""_s.arg(key))));
  }
  return items;
}

[[noreturn]] void unreadable(const QString& why) {
  throw SessionFileError(SessionFileError::Kind::Unreadable, why);
}

}  // namespace

// The ids are left out because a contact read from a file has none, so comparing them would set it
// apart from the same contact in the database.
bool sameContact(const QsoTableData& a, const QsoTableData& b) {
  return a.utcInSeconds == b.utcInSeconds && a.stationCallsign == b.stationCallsign &&
         a.callsign == b.callsign && a.callsignCorrect == b.callsignCorrect &&
         a.exchange == b.exchange && a.exchangeCorrect == b.exchangeCorrect;
}

QByteArray SessionFile::encode() const {
  QJsonArray answerList;
  for (const TrainingRunEvent& answer : answers) answerList.append(answer.toJson());
  QJsonArray inputList;
  for (const OperatorInputEvent& input : inputs) inputList.append(input.toJson());
  QJsonArray contactList;
  for (const QsoTableData& contact : contacts) contactList.append(contactJson(contact));
  QJsonObject json{
      {u"format"_s, kFormat.toString()},
      {u"formatVersion"_s, recordings.isEmpty() ? kFormatVersionWithoutRecordings : kFormatVersion},
      {u"programVersion"_s, programVersion},
      {u"exportedAt"_s, exportedAt.toUTC().toString(Qt::ISODateWithMs)},
      {u"review"_s, review.toJson()},
      {u"station"_s, station.toJson()},
      {u"answers"_s, answerList},
      {u"inputs"_s, inputList},
      {u"contacts"_s, contactList},
  };
  // Without recordings the key is left out altogether, in step with the version chosen above.
  if (!recordings.isEmpty()) {
    QJsonArray recordingList;
    for (const TrainingRunEvent& recording : recordings) recordingList.append(recording.toJson());
    json.insert(kRecordingsKey, recordingList);
  }
  // Must stay the last insert: a member added after it would not be covered, and decode would then
  // report a mismatch.
  json.insert(kDigestKey, digestOf(json));
  return QJsonDocument(json).toJson(QJsonDocument::Indented);
}

SessionFile::Read SessionFile::decode(const QByteArray& bytes) {
  if (bytes.trimmed().isEmpty()) unreadable(u"the file is empty"_s);
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    unreadable(u"the file is not a Voxpile session file, or it was cut short (%1 at byte %2)"_s.arg(
        parseError.errorString())
                   .arg(parseError.offset));
  }
  if (!document.isObject() || document.object().value(u"format"_s) != kFormat.toString()) {
    unreadable(u"the file is not a Voxpile session file"_s);
  }
  const QJsonObject json = document.object();
  const QJsonValue version = json.value(u"formatVersion"_s);
  // toInteger() gives 0 for a number that is not whole, so 1.5 is compared with 0 and refused. 2.0
  // passes as 2, while 0 and negative versions fail the last test.
  if (!version.isDouble() || version.toDouble() != double(version.toInteger()) ||
      version.toInteger() < 1) {
    unreadable(u"the file names no format version"_s);
  }
  // Tested before any other member is read, so that a file with a newer layout is reported as
  // newer and not as damaged.
  if (version.toInteger() > kFormatVersion) {
    throw SessionFileError(
        SessionFileError::Kind::NewerVersion,
        u"the file was written by a newer version of Voxpile (session format %1); this version "
        "reads format %2 - update Voxpile to check it"_s.arg(version.toInteger())
            .arg(kFormatVersion));
  }

  Read read;
  try {
    using namespace ordered_json;
    SessionFile& file = read.file;
    file.programVersion = requireText(json, u"programVersion"_s);
    file.exportedAt = QDateTime::fromString(requireText(json, u"exportedAt"_s), Qt::ISODateWithMs);
    // fromString does not throw on bad text but returns an invalid date, so it is turned into the
    // same error as the other members.
    if (!file.exportedAt.isValid()) throw RecordDecodeError("\"exportedAt\" is not a date");
    // The review's decoder takes text, so the parsed object is written out again for it.
    file.review = TrainingRunReview::decode(QString::fromUtf8(
        QJsonDocument(requireObject(json.value(u"review"_s), u"\"review\""_s))
            .toJson(QJsonDocument::Compact)));
    file.station =
        SessionStationRecord::fromJson(requireObject(json.value(u"station"_s), u"\"station\""_s));
    file.answers = readList<TrainingRunEvent>(json, u"answers"_s, &TrainingRunEvent::fromJson);
    file.inputs = readList<OperatorInputEvent>(json, u"inputs"_s, &OperatorInputEvent::fromJson);
    file.contacts = readList<QsoTableData>(json, u"contacts"_s, &contactFromJson);
    // Absent recordings leave the list empty, but a key that is present must hold a list: null is
    // refused here.
    if (json.contains(kRecordingsKey)) {
      file.recordings = readList<TrainingRunEvent>(json, kRecordingsKey, &recordingFromJson);
    }
  } catch (const RecordDecodeError& error) {
    unreadable(u"the file is damaged: %1"_s.arg(QString::fromStdString(error.what())));
  }
  const QJsonValue digest = json.value(kDigestKey);
  // A missing digest, or one that is not a text, gives false like a wrong one. The caller has to
  // look at the flag, since the content is returned either way.
  read.digestMatches = digest.isString() && digest.toString() == digestOf(json);
  return read;
}

}  // namespace voxpile
