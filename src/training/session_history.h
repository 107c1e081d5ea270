// The history of session reviews kept in the settings, newest first.
#pragma once

#include <QList>
#include <QtGlobal>

#include "settings/app_settings.h"
#include "training/training_run_review.h"

namespace voxpile {

inline constexpr qsizetype kMaxSessionHistory = 30;

// Puts the review in front of the history and keeps the newest 30 entries. The stored texts are kept
// as they are, including any that no longer decode: only entries past the 30th are dropped.
void saveSessionReview(AppSettings& settings, const TrainingRunReview& review);

// The decoded history, newest first. An entry that does not decode is skipped with a warning
// (category "settings", its index in the stored list), so one bad entry never hides the others.
QList<TrainingRunReview> sessionHistory(const AppSettings& settings);

}  // namespace voxpile
