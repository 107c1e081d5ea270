// What a new training session is made of, resolved from the operator's settings when it starts:
// contest, mode, difficulty, the two practice seeds, the contest's rules for this station, and the
// session's metadata.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "training/drill_plan.h"
#include "training/practice_seeds.h"
#include "training/training_difficulty.h"
#include "training/training_mode.h"
#include "training/training_run_metadata.h"

namespace voxpile {

class AppSettings;
class ContestDefinition;
class ContestType;
class DxccManager;

struct ContestStartPlan {
  const ContestDefinition* definition = nullptr;
  TrainingMode mode;
  TrainingDifficulty difficulty;
  PracticeSeedPair seeds;
  std::shared_ptr<const ContestType> contestType;
  TrainingRunMetadata metadata;
  // The plan of a drill session; none in the other modes.
  std::optional<DrillPlan> drill;
};

// Resolves the session's plan for `runId`. The seeds are fixed here: the pending seeds are used up
// and the chosen pair is stored as the current seeds. `nowMicros` (local time in microseconds since
// the epoch) seeds a session for which no seed was chosen.
ContestStartPlan resolveContestStart(AppSettings& settings, const DxccManager& dxcc,
                                     const QString& runId, qint64 nowMicros);

// Makes `start` a drill of `drill`: the session runs at the plan's difficulty, and says so in its
// metadata.
void applyDrillPlan(ContestStartPlan& start, DrillPlan drill);

// The local time in microseconds since the epoch.
qint64 currentTimeMicros();

}  // namespace voxpile
