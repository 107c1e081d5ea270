/*
 * Compares what was logged with what was sent, character by character, and builds the review's
 * contact lists from that. reviewContacts makes an entry for every row, and reviewMistakes drops
 * the entries where both texts agree. mostMisheard goes over the rows on its own and counts
 * confusions.
 */
#include "training/review_mistakes.h"

#include <algorithm>
#include <vector>

#include "contest_type/score_helpers.h"
#include "training/copy_confusions.h"

namespace voxpile {

TextComparison compareTexts(const QString& logged, const QString& correct) {
  TextComparison result{{logged, QList<bool>(logged.size(), false)},
                        {correct, QList<bool>(correct.size(), false)}};
  // A wrong letter is marked on both sides rather than as one extra and one missing letter.
  qsizetype inLogged = 0;
  qsizetype inCorrect = 0;
  // The sent text goes first: swapped arguments would exchange Added and Dropped and move the
  // wrong index. With K1ABC sent and K1AB logged, four Same steps bring both indexes to 4, then
  // Dropped marks the C in `correct` only.
  for (const AlignedCharacter& step : alignTexts(correct, logged)) {
    switch (step.edit) {
      case CopyEdit::Same:
        ++inLogged;
        ++inCorrect;
        break;
      case CopyEdit::Replaced:
        result.logged.marked[inLogged++] = true;
        result.correct.marked[inCorrect++] = true;
        break;
      case CopyEdit::Added:
        result.logged.marked[inLogged++] = true;  // typed but not sent
        break;
      case CopyEdit::Dropped:
        result.correct.marked[inCorrect++] = true;  // sent but not typed
        break;
    }
  }
  return result;
}

QList<ReviewMistake> reviewMistakes(const QList<QsoTableData>& rows) {
  QList<ReviewMistake> mistakes = reviewContacts(rows);
  // Duplicates with an error stay in the list.
  mistakes.removeIf([](const ReviewMistake& contact) {
    return !contact.callsign.differs() && !contact.exchange.differs();
  });
  return mistakes;
}

QList<ReviewMistake> reviewContacts(const QList<QsoTableData>& rows) {
  const QList<const QsoTableData*> unique = uniqueQsoRows(rows);
  QList<const QsoTableData*> ordered;
  // The loop variable must be a reference, so that the pointers lead into `rows` and not to a
  // copy.
  for (const QsoTableData& row : rows) ordered.append(&row);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const QsoTableData* a, const QsoTableData* b) { return a->id < b->id; });
  QList<ReviewMistake> mistakes;
  for (const QsoTableData* row : ordered) {
    // contains compares addresses, not contents, so two rows with equal fields are still told
    // apart.
    mistakes.append({row->id, row->utcInSeconds, compareTexts(row->callsign, row->callsignCorrect),
                     compareTexts(row->exchange, row->exchangeCorrect), !unique.contains(row)});
  }
  return mistakes;
}

QStringList mostMisheard(const QList<QsoTableData>& rows, qsizetype limit) {
  ConfusionCounts counts;
  for (const QsoTableData& row : rows) {
    counts.add(row.callsignCorrect, row.callsign);
    counts.add(row.exchangeCorrect, row.exchange);
  }
  QStringList said;
  for (const auto& [confusion, count] : counts.mostFrequent(limit)) {
    said.append(confusionInWords(confusion, count));
  }
  return said;
}

}  // namespace voxpile
