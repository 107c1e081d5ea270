/*
 * Keeps the history in the settings as a list of encoded texts, which are decoded only when the
 * history is read.
 */
#include "training/session_history.h"

#include "logging/app_logger.h"
#include "training/record_decode_error.h"

namespace voxpile {

namespace {
// The history is part of the settings file.
constexpr QStringView kCategory = u"settings";
}  // namespace

void saveSessionReview(AppSettings& settings, const TrainingRunReview& review) {
  QStringList texts = settings.sessionHistoryTexts();
  // Prepending before the cut makes the oldest entry fall off: 30 stored texts become 31 and the
  // last one goes.
  texts.prepend(review.encode());
  if (texts.size() > kMaxSessionHistory) texts.resize(kMaxSessionHistory);
  settings.setSessionHistoryTexts(texts);
}

QList<TrainingRunReview> sessionHistory(const AppSettings& settings) {
  const QStringList texts = settings.sessionHistoryTexts();
  QList<TrainingRunReview> reviews;
  reviews.reserve(texts.size());
  for (qsizetype i = 0; i < texts.size(); ++i) {
    // The try is inside the loop so that a bad text costs only its own entry; exceptions of other
    // types still reach the caller.
    try {
      reviews.append(TrainingRunReview::decode(texts[i]));
    } catch (const RecordDecodeError& error) {
      log().warn(u"Skipped a session history entry that does not decode", kCategory,
                 {{QStringLiteral("index"), qint64(i)}}, QString::fromStdString(error.what()));
    }
  }
  return reviews;
}

}  // namespace voxpile
