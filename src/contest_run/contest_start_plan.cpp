/*
 * Turns the operator's stored settings into the plan a session starts from, and later adapts that
 * plan to a drill. Resolving comes first and also writes to the settings, because fixing the seeds
 * consumes the pending ones. The contest rules and the metadata are then built from values already
 * placed in the plan, so the two describe the same contest, mode and seeds. A drill is applied to
 * a finished plan and replaces only what depends on difficulty.
 */
#include "contest_run/contest_start_plan.h"

#include <QDateTime>
#include <chrono>

#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "contest_type/station_exchange_settings.h"
#include "settings/app_settings.h"

namespace voxpile {

namespace {

// All six values are read before the first setter runs, because the setters overwrite the settings
// the choice depends on. Clearing the pending seeds makes each of them count for one session only.
PracticeSeedPair fixSeeds(AppSettings& settings, qint64 nowMicros) {
  PracticeSeedSettings stored;
  stored.pendingQuestionSeed = settings.pendingQuestionSeed();
  stored.lockQuestionSeed = settings.lockQuestionSeed();
  stored.storedQuestionSeed = settings.questionSeed();
  stored.pendingAudioSeed = settings.pendingAudioSeed();
  stored.lockAudioSeed = settings.lockAudioSeed();
  stored.storedAudioSeed = settings.audioSeed();
  const PracticeSeedPair seeds = choosePracticeSeeds(stored, nowMicros);
  settings.setPendingQuestionSeed(std::nullopt);
  settings.setPendingAudioSeed(std::nullopt);
  settings.setQuestionSeed(seeds.questionSeed);
  settings.setAudioSeed(seeds.audioSeed);
  return seeds;
}

}  // namespace

ContestStartPlan resolveContestStart(AppSettings& settings, const DxccManager& dxcc,
                                     const QString& runId, qint64 nowMicros) {
  ContestStartPlan plan;
  plan.definition = &ContestRegistry::byId(settings.contestId());
  plan.mode = TrainingMode::fromId(settings.contestModeId());
  plan.difficulty = TrainingDifficulty::fromId(settings.difficultyId());
  plan.seeds = fixSeeds(settings, nowMicros);

  const QString stationCallsign = settings.stationCallsign();
  // The exchange settings are looked up by the id of the resolved definition, the same id the
  // metadata records.
  plan.contestType = createContestType(*plan.definition, dxcc, stationCallsign,
                                       stationExchangeConfig(settings, plan.definition->id()));

  TrainingRunMetadata::Fields fields;
  fields.runId = runId;
  fields.contestId = plan.definition->id();
  fields.contestName = plan.definition->name();
  fields.modeId = plan.mode.id();
  fields.difficultyId = plan.difficulty.id();
  fields.questionSeed = plan.seeds.questionSeed;
  fields.audioSeed = plan.seeds.audioSeed;
  fields.appVersion = QString();
  fields.startedAt = QDateTime::currentDateTimeUtc();
  plan.metadata = TrainingRunMetadata(std::move(fields));
  return plan;
}

void applyDrillPlan(ContestStartPlan& start, DrillPlan drill) {
  // The difficulty has to be read before the drill is moved into the plan at the end.
  start.difficulty = drill.difficulty();
  // The metadata is rebuilt from a copy of its fields, so the run id, seeds and start time stay as
  // resolved.
  TrainingRunMetadata::Fields fields = start.metadata.fields();
  fields.difficultyId = start.difficulty.id();
  start.metadata = TrainingRunMetadata(std::move(fields));
  start.drill = std::move(drill);
}

qint64 currentTimeMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace voxpile
