// The contacts of a session that were not fully right, each with what the operator logged beside
// what the station really sent, and the characters that differ marked in both.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "db/table_rows.h"

namespace voxpile {

// A text with a mark per character (marked.size() == text.size()).
struct MarkedText {
  QString text;
  QList<bool> marked;

  bool operator==(const MarkedText&) const = default;
};

// A logged value against the true one. In `logged` the marks fall on characters that are wrong
// or extra; in `correct` on the characters the operator got wrong or left out. The texts are
// compared exactly, letter case included.
struct TextComparison {
  MarkedText logged;
  MarkedText correct;

  bool differs() const { return logged.text != correct.text; }
  bool operator==(const TextComparison&) const = default;
};

// Lines the two texts up with the fewest edits (substitutions, insertions, deletions) and marks
// every character that is not matched by an equal one.
TextComparison compareTexts(const QString& logged, const QString& correct);

// One contact that was not fully right.
struct ReviewMistake {
  qint64 id = 0;
  qint64 utcInSeconds = 0;  // session time of the contact
  TextComparison callsign;
  TextComparison exchange;
  // A station worked before in the session: the review does not count it.
  bool duplicate = false;

  bool operator==(const ReviewMistake&) const = default;
};

// Every contact of a run whose callsign or exchange differs from what the station sent, in id
// order; those the review does not count (duplicates: the station was logged before) are marked.
QList<ReviewMistake> reviewMistakes(const QList<QsoTableData>& rows);
// Every contact of a run in the same form, in id order, right or not.
QList<ReviewMistake> reviewContacts(const QList<QsoTableData>& rows);

// What the operator misheard most in these contacts (callsigns and exchanges, duplicates
// included), the most frequent first, at most `limit`, in words: "You copied M as N 4 times".
QStringList mostMisheard(const QList<QsoTableData>& rows, qsizetype limit);

}  // namespace voxpile
