/*
 * Formats a review's accuracy and contact rate as text with one decimal.
 */
#include "training/review_figures.h"

namespace voxpile {

QString reviewAccuracyText(const TrainingRunReview& review) {
  // Without the zero check 0 / 0 would be shown as "nan"; 4 right of 5 gives "80.0".
  const double accuracy = review.qsoCount() == 0
                              ? 0.0
                              : double(review.correctCount()) / double(review.qsoCount()) * 100.0;
  return QString::number(accuracy, 'f', 1);
}

QString reviewRateText(const TrainingRunReview& review) {
  return QString::number(review.qsosPerHour(), 'f', 1);
}

}  // namespace voxpile
