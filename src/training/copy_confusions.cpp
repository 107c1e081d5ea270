/*
 * Finds where a typed copy departs from the sent text and tallies the departures. alignTexts fills
 * an edit distance table and walks it back into steps; ConfusionCounts turns the steps into counts
 * per confusion, per sent character and per copy. ConfusionTable feeds one alignment to its
 * overall, accent and difficulty counts, and confusionInWords phrases a single result.
 */
#include "training/copy_confusions.h"

#include <algorithm>
#include <vector>

namespace voxpile {
namespace {

QString normalized(QStringView text) { return text.trimmed().toString().toUpper(); }

QString timesInWords(int count) {
  if (count == 1) return QStringLiteral("once");
  if (count == 2) return QStringLiteral("twice");
  return QStringLiteral("%1 times").arg(count);
}

}  // namespace

QList<AlignedCharacter> alignTexts(QStringView sent, QStringView typed) {
  // Most copies are right: each character then stands for itself, as the table below would find.
  if (sent == typed) {
    QList<AlignedCharacter> same;
    same.reserve(sent.size());
    for (const QChar character : sent) same.append({CopyEdit::Same, character, character});
    return same;
  }
  const qsizetype rows = sent.size() + 1;
  const qsizetype columns = typed.size() + 1;
  // cost[i * columns + j]: the fewest edits turning the first i sent characters into the first j
  // typed ones.
  std::vector<qsizetype> cost(size_t(rows * columns));
  const auto at = [&cost, columns](qsizetype i, qsizetype j) -> qsizetype& {
    return cost[size_t(i * columns + j)];
  };
  // Reaching an empty copy from i characters takes i drops, and reaching j characters from nothing
  // takes j additions. These edges are what the inner loop builds on.
  for (qsizetype i = 0; i < rows; ++i) at(i, 0) = i;
  for (qsizetype j = 0; j < columns; ++j) at(0, j) = j;
  for (qsizetype i = 1; i < rows; ++i) {
    for (qsizetype j = 1; j < columns; ++j) {
      const qsizetype diagonal = at(i - 1, j - 1) + (sent[i - 1] == typed[j - 1] ? 0 : 1);
      at(i, j) = std::min({diagonal, at(i - 1, j) + 1, at(i, j - 1) + 1});
    }
  }
  // Walked back from the end, trying a match or replacement first, then an addition, then a drop.
  QList<AlignedCharacter> steps;
  // For "K1A" typed as "KA" the walk matches A, finds that only a drop explains the cost of 1 at
  // "K1" against "K", then matches K. The steps come out last first, hence the reversal below.
  qsizetype i = sent.size();
  qsizetype j = typed.size();
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0) {
      const bool same = sent[i - 1] == typed[j - 1];
      if (at(i, j) == at(i - 1, j - 1) + (same ? 0 : 1)) {
        steps.append({same ? CopyEdit::Same : CopyEdit::Replaced, sent[i - 1], typed[j - 1]});
        --i;
        --j;
        continue;
      }
    }
    // With i at 0 the cost is j, so this test holds and the drop branch is not entered without a
    // sent character left to read.
    if (j > 0 && at(i, j) == at(i, j - 1) + 1) {
      steps.append({CopyEdit::Added, QChar(), typed[j - 1]});
      --j;
    } else {
      steps.append({CopyEdit::Dropped, sent[i - 1], QChar()});
      --i;
    }
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

QList<AlignedCharacter> alignCopy(QStringView sent, QStringView typed) {
  return alignTexts(normalized(sent), normalized(typed));
}

// The null character marks the missing side, so both nulls must be ruled out before the two
// characters are compared.
CopyEdit Confusion::edit() const {
  if (sent.isNull()) return CopyEdit::Added;
  if (typed.isNull()) return CopyEdit::Dropped;
  return sent == typed ? CopyEdit::Same : CopyEdit::Replaced;
}

void ConfusionCounts::add(QStringView sent, QStringView typed) { add(alignCopy(sent, typed)); }

// One call is one copy, however many steps are wrong. "M1M" typed as "N1N" adds two to the count
// of M as N and two to M's sent count, but one to the wrong copies.
void ConfusionCounts::add(const QList<AlignedCharacter>& alignment) {
  ++copies_;
  bool wrong = false;
  for (const AlignedCharacter& step : alignment) {
    if (!step.sent.isNull()) {
      const char16_t code = step.sent.unicode();
      // sentCount splits at the same limit; the two must change together or the rates lose their
      // base.
      if (code < kAsciiEnd) {
        ++asciiSent_[code];
      } else {
        ++otherSent_[step.sent];
      }
    }
    // Correct characters leave only here, after being counted as sent, so that rates are measured
    // against all occurrences and not just the miscopied ones.
    if (step.edit == CopyEdit::Same) continue;
    wrong = true;
    ++counts_[Confusion{step.sent, step.typed}];
  }
  if (wrong) ++wrongCopies_;
}

// M sent 8 times and copied as N twice gives 2 / 8 = 0.25. An added character has no sent
// occurrences to divide by, so the number of copies stands in.
double ConfusionCounts::rate(const Confusion& confusion) const {
  const int base = confusion.sent.isNull() ? copies_ : sentCount(confusion.sent);
  return base == 0 ? 0.0 : double(count(confusion)) / base;
}

QList<std::pair<Confusion, int>> ConfusionCounts::mostFrequent(qsizetype limit) const {
  QList<std::pair<Confusion, int>> all;
  all.reserve(counts_.size());
  for (auto it = counts_.cbegin(); it != counts_.cend(); ++it) all.append({it.key(), it.value()});
  // QHash iterates in no fixed order. Comparing both characters after the count leaves no two
  // entries tied, which makes the result repeatable.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    if (a.first.sent != b.first.sent) return a.first.sent < b.first.sent;
    return a.first.typed < b.first.typed;
  });
  // A negative limit keeps the whole list and 0 empties it. The cut follows the sort so that the
  // rarest entries go.
  if (limit >= 0 && all.size() > limit) all.resize(limit);
  return all;
}

void ConfusionTable::add(QStringView sent, QStringView typed, const QString& accent,
                         const QString& difficulty) {
  // Aligned once for the three counts.
  add(alignCopy(sent, typed), accent, difficulty);
}

void ConfusionTable::add(const QList<AlignedCharacter>& alignment, const QString& accent,
                         const QString& difficulty) {
  // The accent and difficulty entries are created on first use, so those hashes hold just the
  // values that have been seen.
  overall_.add(alignment);
  byAccent_[accent].add(alignment);
  byDifficulty_[difficulty].add(alignment);
}

QString confusionInWords(const Confusion& confusion, int count) {
  switch (confusion.edit()) {
    case CopyEdit::Replaced:
      return QStringLiteral("You copied %1 as %2 %3")
          .arg(confusion.sent, confusion.typed, timesInWords(count));
    case CopyEdit::Dropped:
      return QStringLiteral("You dropped %1 %2").arg(confusion.sent, timesInWords(count));
    case CopyEdit::Added:
      return QStringLiteral("You added an extra %1 %2").arg(confusion.typed, timesInWords(count));
    case CopyEdit::Same:
      break;
  }
  return QStringLiteral("You copied %1 right %2").arg(confusion.sent, timesInWords(count));
}

}  // namespace voxpile
