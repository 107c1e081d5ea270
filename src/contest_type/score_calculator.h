// How a contest counts: QSOs, multipliers and score of a log, and the verdict on one contact.
#pragma once

#include <QList>

#include "contest_type/score_helpers.h"
#include "db/table_rows.h"

namespace voxpile {

class ScoreCalculator {
 public:
  virtual ~ScoreCalculator() = default;

  // The score of the unique contacts of `qsos` (duplicates are removed here; callers may pass
  // every row): QSO count, multipliers, and multipliers times points.
  virtual ScoreData calculateScore(const QList<QsoTableData>& qsos) const = 0;
  // How the logged contact compares with what the station really sent.
  virtual CorrectnessType calculateCorrectness(const QsoTableData& qso) const = 0;

 protected:
  ScoreCalculator() = default;
  ScoreCalculator(const ScoreCalculator&) = default;
  ScoreCalculator& operator=(const ScoreCalculator&) = default;
};

}  // namespace voxpile
