// The session review decoder: any text gives a review or a RecordDecodeError, and a review reads
// back from its own text as itself: the review decoded from the input, and one made from the
// input's raw bytes (any numbers, texts of any UTF-16 code units, instants in the years 1 to 9999).
#include <QString>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "training/record_decode_error.h"
#include "training/training_run_review.h"

namespace {

using voxpile::TrainingRunReview;

void checkRoundTrip(const TrainingRunReview& review) {
  FUZZ_CHECK(review.metadata().startedAt().isValid() && review.endedAt().isValid());
  const QString encoded = review.encode();
  const TrainingRunReview again = TrainingRunReview::decode(encoded);
  FUZZ_CHECK(again == review);
  FUZZ_CHECK(again.encode() == encoded);
}

// An instant from any number: milliseconds into the years 1 to 9999 in UTC, which the program's
// clock stays within.
QDateTime instant(qint64 number) {
  static const qint64 first = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
  static const qint64 last =
      QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
  const quint64 span = static_cast<quint64>(last - first) + 1;
  return QDateTime::fromMSecsSinceEpoch(
      first + static_cast<qint64>(static_cast<quint64>(number) % span), Qt::UTC);
}

TrainingRunReview fromRawBytes(voxpile::fuzz::RawInput& raw) {
  voxpile::TrainingRunMetadata::Fields metadata;
  metadata.questionSeed = raw.number();
  metadata.audioSeed = raw.number();
  metadata.startedAt = instant(raw.number());
  TrainingRunReview::Fields fields;
  fields.endedAt = instant(raw.number());
  fields.qsoCount = raw.number();
  fields.correctCount = raw.number();
  fields.callsignErrors = raw.number();
  fields.exchangeErrors = raw.number();
  fields.score = raw.number();
  fields.duplicateCount = raw.number();
  const QStringList texts = raw.texts(7);
  metadata.runId = texts[0];
  metadata.contestId = texts[1];
  metadata.contestName = texts[2];
  metadata.modeId = texts[3];
  metadata.difficultyId = texts[4];
  metadata.appVersion = texts[5];
  fields.endReason = texts[6];
  fields.metadata = voxpile::TrainingRunMetadata(std::move(metadata));
  return TrainingRunReview(std::move(fields));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  voxpile::fuzz::RawInput raw(data, size);
  checkRoundTrip(fromRawBytes(raw));

  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TrainingRunReview decoded;
  try {
    decoded = TrainingRunReview::decode(text);
  } catch (const voxpile::RecordDecodeError&) {
    return 0;
  }
  checkRoundTrip(decoded);
  return 0;
}
