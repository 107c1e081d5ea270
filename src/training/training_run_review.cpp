/*
 * Turns a session's logged QSOs into its summary, and that summary into JSON text and back. The
 * writing side takes its keys from one ordered list, members(), which both toJson() and encode()
 * use; decode() looks the same keys up by name and throws RecordDecodeError at the first one it
 * cannot accept. New and decoded summaries both pass through the Fields constructor, which brings
 * the end time to UTC. The duration and the hourly rate are not stored but worked out from the two
 * instants at each call.
 */
#include "training/training_run_review.h"

#include <utility>

#include "contest_type/score_helpers.h"
#include "training/ordered_json.h"
#include "training/record_decode_error.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using Members = QList<std::pair<QString, QJsonValue>>;

// Converting to UTC first makes the text end in "Z" whatever zone the instant carries:
// 14:00:00.000 at +02:00 is written as 12:00:00.000Z.
QString encodeInstant(const QDateTime& instant) {
  return instant.toUTC().toString(Qt::ISODateWithMs);
}

// Accepts an instant with any offset and hands it back in UTC; a text with no offset is read as
// local time, as Qt does.
QDateTime decodeInstant(const QJsonObject& json, const QString& key) {
  const QString text = ordered_json::requireText(json, key);
  const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
  // An invalid date-time stays invalid through toUTC(), so this one check after the conversion
  // also covers text that could not be parsed.
  if (!instant.isValid()) {
    throw RecordDecodeError(
        QStringLiteral("\"%1\" is not an ISO 8601 date-time: %2").arg(key, text).toStdString());
  }
  // An offset can move an instant written in year 1 or 9999 out of the years an ISO 8601 text
  // holds, where it could not be written again.
  const int year = instant.date().year();
  // For example, midnight on 1 January of year 1 at +01:00 is 23:00 of the day before in UTC,
  // which falls before year 1 and is refused.
  if (year < 1 || year > 9999) {
    throw RecordDecodeError(QStringLiteral("\"%1\" is outside the years 1 to 9999 in UTC: %2")
                                .arg(key, text)
                                .toStdString());
  }
  return instant;
}

// The order of this list is the order of keys in the encoded text. A key added here is written by
// both toJson() and encode(), but comes back only if decode() reads it too.
Members members(const TrainingRunReview& review) {
  const TrainingRunMetadata& metadata = review.metadata();
  return {
      {u"runId"_s, metadata.runId()},
      {u"contestId"_s, metadata.contestId()},
      {u"contestName"_s, metadata.contestName()},
      {u"modeId"_s, metadata.modeId()},
      {u"difficultyId"_s, metadata.difficultyId()},
      {u"questionSeed"_s, metadata.questionSeed()},
      {u"audioSeed"_s, metadata.audioSeed()},
      {u"appVersion"_s, metadata.appVersion()},
      {u"startedAt"_s, encodeInstant(metadata.startedAt())},
      {u"endedAt"_s, encodeInstant(review.endedAt())},
      {u"qsoCount"_s, review.qsoCount()},
      {u"correctCount"_s, review.correctCount()},
      {u"callsignErrors"_s, review.callsignErrors()},
      {u"exchangeErrors"_s, review.exchangeErrors()},
      {u"score"_s, review.score()},
      {u"duplicateCount"_s, review.duplicateCount()},
      {u"endReason"_s, review.endReason()},
  };
}

}  // namespace

TrainingRunReview::TrainingRunReview(Fields fields) : fields_(std::move(fields)) {
  fields_.endedAt = fields_.endedAt.toUTC();
}

// Only the duplicate count looks at the repeated rows; the other counts come from the unique ones.
// The score is taken as given and is not worked out from the rows.
TrainingRunReview TrainingRunReview::fromQsos(const QString& endReason,
                                              const TrainingRunMetadata& metadata,
                                              const QList<QsoTableData>& qsos, qint64 score) {
  Fields fields;
  fields.metadata = metadata;
  fields.endedAt = QDateTime::currentDateTimeUtc();
  const QList<const QsoTableData*> unique = uniqueQsoRows(qsos);
  fields.qsoCount = unique.size();
  // Ten logged rows of which eight are unique give a qsoCount of 8 and a duplicateCount of 2.
  fields.duplicateCount = qsos.size() - unique.size();
  for (const QsoTableData* qso : unique) {
    const bool callsignRight = qso->callsign == qso->callsignCorrect;
    const bool exchangeRight = qso->exchange == qso->exchangeCorrect;
    // A QSO with both parts wrong counts in both error totals, so the three counts can add up to
    // more than qsoCount. Of 8 QSOs with 5 right, 1 wrong in the callsign, 1 in the exchange and 1
    // in both, the counts are 5, 2 and 2.
    if (callsignRight && exchangeRight) ++fields.correctCount;
    if (!callsignRight) ++fields.callsignErrors;
    if (!exchangeRight) ++fields.exchangeErrors;
  }
  fields.score = score;
  fields.endReason = endReason;
  return TrainingRunReview(std::move(fields));
}

QJsonObject TrainingRunReview::toJson() const { return ordered_json::toObject(members(*this)); }

QString TrainingRunReview::encode() const { return ordered_json::encodeObject(members(*this)); }

TrainingRunReview TrainingRunReview::decode(const QString& text) {
  using namespace ordered_json;
  const QJsonObject json = parseObject(text, "session review");
  const std::optional<qint64> legacySeed = readWholeNumber(json, u"seed"_s);

  TrainingRunMetadata::Fields metadata;
  metadata.runId = requireText(json, u"runId"_s);
  metadata.contestId = requireText(json, u"contestId"_s);
  metadata.contestName = requireText(json, u"contestName"_s);
  metadata.modeId = requireText(json, u"modeId"_s);
  metadata.difficultyId = requireText(json, u"difficultyId"_s);
  // Each seed falls back by itself: a text with only "seed": 42 gives 42 for both, while one that
  // also has "questionSeed": 7 gives 7 here and 42 for the audio. With none of the three keys both
  // are 0.
  metadata.questionSeed = readWholeNumber(json, u"questionSeed"_s).value_or(legacySeed.value_or(0));
  metadata.audioSeed = readWholeNumber(json, u"audioSeed"_s).value_or(legacySeed.value_or(0));
  metadata.appVersion = readText(json, u"appVersion"_s).value_or(QString());
  metadata.startedAt = decodeInstant(json, u"startedAt"_s);

  Fields fields;
  fields.metadata = TrainingRunMetadata(std::move(metadata));
  fields.endedAt = decodeInstant(json, u"endedAt"_s);
  fields.qsoCount = requireWholeNumber(json, u"qsoCount"_s);
  fields.correctCount = requireWholeNumber(json, u"correctCount"_s);
  fields.callsignErrors = requireWholeNumber(json, u"callsignErrors"_s);
  fields.exchangeErrors = requireWholeNumber(json, u"exchangeErrors"_s);
  fields.score = requireWholeNumber(json, u"score"_s);
  fields.duplicateCount = readWholeNumber(json, u"duplicateCount"_s).value_or(0);
  fields.endReason = readText(json, u"endReason"_s).value_or(kEndStopped.toString());
  return TrainingRunReview(std::move(fields));
}

// Negative when the end lies before the start, and zero when either instant is invalid, as in a
// default-constructed review.
std::chrono::milliseconds TrainingRunReview::duration() const {
  return std::chrono::milliseconds(fields_.metadata.startedAt().msecsTo(fields_.endedAt));
}

// The cast drops the fraction of a second, so 30 QSOs in 1,800,500 ms are rated over 1800 s, which
// gives 60 per hour.
double TrainingRunReview::qsosPerHour() const {
  const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration()).count();
  // A clock set back during the session gives a negative duration: no meaningful rate either.
  if (seconds <= 0) return 0.0;
  return static_cast<double>(fields_.qsoCount) * 3600.0 / static_cast<double>(seconds);
}

}  // namespace voxpile
