// The figures of a session review as the review and the past sessions show them.
#pragma once

#include <QString>

#include "training/training_run_review.h"

namespace voxpile {

// Accuracy in percent of the unique contacts that were fully right, one decimal: "80.0" (0.0
// without contacts).
QString reviewAccuracyText(const TrainingRunReview& review);
// The contact rate with one decimal: "60.0".
QString reviewRateText(const TrainingRunReview& review);

}  // namespace voxpile
