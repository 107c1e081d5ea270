// Scores and duplicate rules shared by the score calculators, the score manager and the review.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

#include "db/table_rows.h"

namespace voxpile {

// Contacts, multipliers and score, as one immutable triple; all zero when fresh.
class ScoreData {
 public:
  constexpr ScoreData() = default;
  constexpr ScoreData(qint64 qsos, qint64 mults, qint64 score)
      : qsos_(qsos), mults_(mults), score_(score) {}

  constexpr qint64 qsos() const { return qsos_; }
  constexpr qint64 mults() const { return mults_; }
  constexpr qint64 score() const { return score_; }

  // A copy with the given parts replaced.
  struct Changes {
    std::optional<qint64> qsos;
    std::optional<qint64> mults;
    std::optional<qint64> score;
  };
  ScoreData copyWith(const Changes& changes) const;

  // "ScoreData(qsos: 3, mults: 2, score: 10)"
  QString toString() const;

  friend constexpr bool operator==(const ScoreData&, const ScoreData&) = default;

 private:
  qint64 qsos_ = 0;
  qint64 mults_ = 0;
  qint64 score_ = 0;
};

// How a logged contact compares with what the station really sent.
enum class CorrectnessType { Correct, Incorrect, Penalty };

// A penalised contact costs twice what it added: once taken back, once more deducted.
constexpr int kPenaltyWeight = 2;

// "correct", "incorrect", "penalty".
QString correctnessTypeId(CorrectnessType type);

// The run id, one NUL character, and the logged callsign trimmed and upper-cased. Two contacts
// with the same key are the same station worked twice in one session.
QString qsoDuplicateKey(const QsoTableData& qso);

// The rows in ascending id order, keeping only the first (smallest id) row of each duplicate key.
QList<QsoTableData> uniqueQsos(const QList<QsoTableData>& qsos);
// The same rows as uniqueQsos, as pointers into `qsos` (valid while `qsos` is unchanged): what the
// score calculators use to avoid copying the log after every contact.
QList<const QsoTableData*> uniqueQsoRows(const QList<QsoTableData>& qsos);

// Whether some row of `qsos` has a smaller id than `qso` and the same duplicate key.
bool isDuplicateQso(const QList<QsoTableData>& qsos, const QsoTableData& qso);

}  // namespace voxpile
