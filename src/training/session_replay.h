// Arranging for the next session to replay a finished one.
#pragma once

#include <QString>

#include "settings/app_settings.h"
#include "training/training_run_review.h"

namespace voxpile {

// Stores the review's seeds as the pending seeds and its run id as the pending replay run, and
// selects its contest, mode and difficulty (an unknown difficulty id becomes the standard one).
// The next session start uses them (its recorded answers when there are any, else the seeds).
void arrangeReplay(AppSettings& settings, const TrainingRunReview& review);

// "Next session will replay practice seed <question seed>."
QString replayNotice(const TrainingRunReview& review);

}  // namespace voxpile
