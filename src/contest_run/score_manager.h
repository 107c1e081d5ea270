// ScoreManager: the two running scores of a session.
//
// The raw score is what the log would score if every logged contact were right, recomputed over
// the whole log by the contest's calculator. The verified score is what the operator has earned,
// built up contact by contact from each new contact's correctness: a correct contact adds what it
// added to the raw score, an incorrect one adds nothing, a penalised one takes that much off.
// Duplicates count for neither.
//
// Both scores are published after every contact, duplicates included, on the two signals. They
// are delivered on a later turn of the event loop, in publication order (raw before verified),
// whatever connection type the listener uses; publications still queued when the manager is
// destroyed are dropped.
#pragma once

#include <QList>
#include <QObject>

#include "contest_type/score_helpers.h"
#include "contest_type/score_calculator.h"
#include "db/table_rows.h"

namespace voxpile {

class ScoreManager : public QObject {
  Q_OBJECT

 public:
  // `calculator` must outlive the manager.
  explicit ScoreManager(const ScoreCalculator& calculator, QObject* parent = nullptr);

  ScoreData rawScore() const { return rawScore_; }
  ScoreData verifiedScore() const { return verifiedScore_; }

  // Updates both scores for `qso`, just logged, and publishes them. `qsos` holds every row of the
  // session including `qso`.
  void addQso(const QList<QsoTableData>& qsos, const QsoTableData& qso);

 signals:
  void rawScorePublished(const voxpile::ScoreData& score);
  void verifiedScorePublished(const voxpile::ScoreData& score);

 private:
  const ScoreCalculator& calculator_;
  ScoreData rawScore_;
  ScoreData verifiedScore_;
};

}  // namespace voxpile
