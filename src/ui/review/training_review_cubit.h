// The state behind the training review overlay: the review shown (or none) and the contacts of
// that session that were not fully right, read from the log once the review arrives.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "audio/listen_archive.h"
#include "training/review_mistakes.h"
#include "training/training_run_review.h"

namespace voxpile {

class AppDatabase;
class ContestManager;

// How many of the session's most frequent confusions the review says.
inline constexpr qsizetype kMostMisheardShown = 3;

struct TrainingReviewState {
  enum class Mistakes { Loading, Loaded, Unavailable };

  std::optional<TrainingRunReview> review;
  Mistakes mistakesStatus = Mistakes::Loading;
  QList<ReviewMistake> mistakes;
  // Every contact, in the same form, once the contacts are read.
  QList<ReviewMistake> contacts;
  // What of the session's sound was kept to hear its contacts again (empty: nothing).
  ListenIndex listen;
  // The session's most frequent confusions in words, once the contacts are read.
  QStringList mostMisheard;
  // False when part of the session's record could not be stored: it is not offered for replay.
  bool recordStored = true;
  // For a drill, once its plan and contacts are read: how each drilled confusion went beside its
  // rate before the drill, or the line saying the drill ran as a normal run. Empty otherwise.
  QStringList drillOutcomes;

  bool operator==(const TrainingReviewState&) const = default;
};

class TrainingReviewCubit : public QObject {
  Q_OBJECT

 public:
  // Shows every review the session owner publishes. The database must outlive the cubit.
  TrainingReviewCubit(ContestManager& manager, AppDatabase& database, QObject* parent = nullptr);
  ~TrainingReviewCubit() override;

  const TrainingReviewState& state() const { return state_; }

  // Shows `review`, replacing any review still shown, and reads its mistakes.
  void show(const TrainingRunReview& review, bool recordStored = true);
  // Removes the review: the overlay disappears.
  void close();

 signals:
  void changed(const voxpile::TrainingReviewState& state);

 private:
  void setState(TrainingReviewState state);
  // Reads the plan and the contacts of the drill `runId`, and shows how it went.
  void showDrillOutcomes(quint64 generation, const QString& runId);

  AppDatabase& database_;
  TrainingReviewState state_;
  // Goes up with every review shown: a read for an earlier one is dropped.
  quint64 generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace voxpile
