// Who trained what, and when: the facts of a session fixed when it starts.
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include "db/table_rows.h"

namespace voxpile {

class TrainingRunMetadata {
 public:
  struct Fields {
    QString runId;         // the session's run id (a version-4 UUID)
    QString contestId;     // ContestDefinition id
    QString contestName;   // ContestDefinition name
    QString modeId;        // TrainingMode id
    QString difficultyId;  // TrainingDifficulty id
    qint64 questionSeed = 0;
    qint64 audioSeed = 0;
    QString appVersion;   // written as the empty text
    QDateTime startedAt;  // kept in UTC

    bool operator==(const Fields&) const = default;
  };

  TrainingRunMetadata() = default;
  explicit TrainingRunMetadata(Fields fields);
  // The metadata kept in a session's database row, and back (the start to the millisecond).
  static TrainingRunMetadata fromRunRow(const RunTableData& row);
  // The row of a session that has not ended.
  RunTableData toRunRow() const;

  const QString& runId() const { return fields_.runId; }
  const QString& contestId() const { return fields_.contestId; }
  const QString& contestName() const { return fields_.contestName; }
  const QString& modeId() const { return fields_.modeId; }
  const QString& difficultyId() const { return fields_.difficultyId; }
  qint64 questionSeed() const { return fields_.questionSeed; }
  qint64 audioSeed() const { return fields_.audioSeed; }
  const QString& appVersion() const { return fields_.appVersion; }
  const QDateTime& startedAt() const { return fields_.startedAt; }
  const Fields& fields() const { return fields_; }

  bool operator==(const TrainingRunMetadata&) const = default;

 private:
  Fields fields_;
};

}  // namespace voxpile
