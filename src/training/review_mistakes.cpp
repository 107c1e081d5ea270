#include "training/review_mistakes.h"

#include <algorithm>
#include <vector>

#include "contest_type/score_helpers.h"

namespace voxpile {

TextComparison compareTexts(const QString& logged, const QString& correct) {
  const qsizetype n = logged.size();
  const qsizetype m = correct.size();
  // cost[i][j]: fewest edits turning the first i logged characters into the first j correct ones.
  std::vector<std::vector<qsizetype>> cost(n + 1, std::vector<qsizetype>(m + 1, 0));
  for (qsizetype i = 0; i <= n; ++i) cost[i][0] = i;
  for (qsizetype j = 0; j <= m; ++j) cost[0][j] = j;
  for (qsizetype i = 1; i <= n; ++i) {
    for (qsizetype j = 1; j <= m; ++j) {
      const qsizetype diagonal = cost[i - 1][j - 1] + (logged[i - 1] == correct[j - 1] ? 0 : 1);
      cost[i][j] = std::min({diagonal, cost[i - 1][j] + 1, cost[i][j - 1] + 1});
    }
  }

  TextComparison result{{logged, QList<bool>(n, false)}, {correct, QList<bool>(m, false)}};
  // Walk back from the end, preferring a match or substitution, so a wrong letter is marked on
  // both sides rather than as one extra and one missing letter.
  qsizetype i = n;
  qsizetype j = m;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0) {
      const bool same = logged[i - 1] == correct[j - 1];
      if (cost[i][j] == cost[i - 1][j - 1] + (same ? 0 : 1)) {
        if (!same) {
          result.logged.marked[i - 1] = true;
          result.correct.marked[j - 1] = true;
        }
        --i;
        --j;
        continue;
      }
    }
    if (i > 0 && cost[i][j] == cost[i - 1][j] + 1) {
      result.logged.marked[--i] = true;  // typed but not sent
    } else {
      result.correct.marked[--j] = true;  // sent but not typed
    }
  }
  return result;
}

QList<ReviewMistake> reviewMistakes(const QList<QsoTableData>& rows) {
  const QList<const QsoTableData*> unique = uniqueQsoRows(rows);
  QList<const QsoTableData*> ordered;
  for (const QsoTableData& row : rows) ordered.append(&row);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const QsoTableData* a, const QsoTableData* b) { return a->id < b->id; });
  QList<ReviewMistake> mistakes;
  for (const QsoTableData* row : ordered) {
    if (row->callsign == row->callsignCorrect && row->exchange == row->exchangeCorrect) continue;
    mistakes.append({row->id, row->utcInSeconds, compareTexts(row->callsign, row->callsignCorrect),
                     compareTexts(row->exchange, row->exchangeCorrect), !unique.contains(row)});
  }
  return mistakes;
}

}  // namespace voxpile
