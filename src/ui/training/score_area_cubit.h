// The two scores of the current session, as the score area shows them.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <memory>
#include <optional>

#include "contest_type/score_helpers.h"

namespace voxpile {

class ContestManager;
class ScoreManager;

// The raw score (the whole log scored as if every contact were right) and the verified one (what
// the contacts earned, judged against what the stations sent).
class ScoreAreaData {
 public:
  ScoreAreaData() = default;
  ScoreAreaData(ScoreData rawScore, ScoreData verifiedScore)
      : rawScore_(rawScore), verifiedScore_(verifiedScore) {}

  const ScoreData& rawScore() const { return rawScore_; }
  const ScoreData& verifiedScore() const { return verifiedScore_; }

  // A copy in which each given score replaces its part.
  ScoreAreaData copyWith(std::optional<ScoreData> rawScore,
                         std::optional<ScoreData> verifiedScore = std::nullopt) const {
    return {rawScore.value_or(rawScore_), verifiedScore.value_or(verifiedScore_)};
  }

  friend bool operator==(const ScoreAreaData&, const ScoreAreaData&) = default;

 private:
  ScoreData rawScore_;
  ScoreData verifiedScore_;
};

// Follows the score manager of the latest session: each session start sets both scores to zero and
// subscribes to the new session's scores, after dropping the old session's, so a late score of an
// old session never overwrites the new zeros. A stop changes nothing: the last scores stay shown.
class ScoreAreaCubit : public QObject {
  Q_OBJECT

 public:
  explicit ScoreAreaCubit(ContestManager& manager, QObject* parent = nullptr);
  ~ScoreAreaCubit() override;

  const ScoreAreaData& state() const { return state_; }

 signals:
  void changed(const voxpile::ScoreAreaData& state);

 private:
  void onRunId();
  void subscribeScoreUpdate(std::shared_ptr<ScoreManager> manager);
  void unsubscribeScoreUpdate();
  void emitState(const ScoreAreaData& state);

  ContestManager& manager_;
  ScoreAreaData state_;
  std::shared_ptr<ScoreManager> scoreManager_;
  QMetaObject::Connection rawSubscription_;
  QMetaObject::Connection verifiedSubscription_;
};

}  // namespace voxpile
