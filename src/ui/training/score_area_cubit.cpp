/*
 * Keeps the state of the score display in step with the current session. A new run id drops the
 * old subscriptions, zeroes the state and subscribes to the score manager of the running session.
 * Raw and verified scores then arrive separately and are merged into one state.
 */
#include "ui/training/score_area_cubit.h"

#include "contest_run/contest_manager.h"
#include "contest_run/score_manager.h"

namespace voxpile {

ScoreAreaCubit::ScoreAreaCubit(ContestManager& manager, QObject* parent)
    : QObject(parent), manager_(manager) {
  connect(&manager_, &ContestManager::contestRunIdStream, this, &ScoreAreaCubit::onRunId);
}

ScoreAreaCubit::~ScoreAreaCubit() { unsubscribeScoreUpdate(); }

void ScoreAreaCubit::onRunId() {
  unsubscribeScoreUpdate();
  emitState(ScoreAreaData());
  if (auto running = manager_.contestRunningManager(); running && manager_.isContestRunning()) {
    subscribeScoreUpdate(running->scoreManager());
  }
}

void ScoreAreaCubit::subscribeScoreUpdate(std::shared_ptr<ScoreManager> manager) {
  // Connecting twice to the same manager would deliver each score twice.
  if (!manager || manager == scoreManager_) return;
  unsubscribeScoreUpdate();
  scoreManager_ = std::move(manager);
  rawSubscription_ = connect(scoreManager_.get(), &ScoreManager::rawScorePublished, this,
                             [this](const ScoreData& score) { emitState(state_.copyWith(score)); });
  verifiedSubscription_ =
      connect(scoreManager_.get(), &ScoreManager::verifiedScorePublished, this,
              [this](const ScoreData& score) { emitState(state_.copyWith(std::nullopt, score)); });
}

void ScoreAreaCubit::unsubscribeScoreUpdate() {
  // Disconnecting a default or already dropped connection does nothing, so this may run before the
  // first subscription and repeatedly.
  disconnect(rawSubscription_);
  disconnect(verifiedSubscription_);
  scoreManager_.reset();
}

void ScoreAreaCubit::emitState(const ScoreAreaData& state) {
  if (state == state_) return;
  state_ = state;
  emit changed(state_);
}

}  // namespace voxpile
