/*
 * Holds the facts fixed at a session's start and copies them field by field to and from its
 * database row, where the start is kept as milliseconds since the epoch.
 */
#include "training/training_run_metadata.h"

#include <utility>

namespace voxpile {

TrainingRunMetadata::TrainingRunMetadata(Fields fields) : fields_(std::move(fields)) {
  // fromRunRow() and callers with their own Fields both pass through here, so a start given in
  // local time is also held in UTC.
  fields_.startedAt = fields_.startedAt.toUTC();
}

TrainingRunMetadata TrainingRunMetadata::fromRunRow(const RunTableData& row) {
  Fields fields;
  fields.runId = row.runId;
  fields.contestId = row.contestId;
  fields.contestName = row.contestName;
  fields.modeId = row.modeId;
  fields.difficultyId = row.difficultyId;
  fields.questionSeed = row.questionSeed;
  fields.audioSeed = row.audioSeed;
  fields.appVersion = row.appVersion;
  fields.startedAt = QDateTime::fromMSecsSinceEpoch(row.startedAtUtc, Qt::UTC);
  return TrainingRunMetadata(std::move(fields));
}

RunTableData TrainingRunMetadata::toRunRow() const {
  // Columns not assigned below keep the defaults of RunTableData.
  RunTableData row;
  row.runId = fields_.runId;
  row.contestId = fields_.contestId;
  row.contestName = fields_.contestName;
  row.modeId = fields_.modeId;
  row.difficultyId = fields_.difficultyId;
  row.questionSeed = fields_.questionSeed;
  row.audioSeed = fields_.audioSeed;
  row.appVersion = fields_.appVersion;
  row.startedAtUtc = fields_.startedAt.toMSecsSinceEpoch();
  return row;
}

}  // namespace voxpile
