// What the operator mishears: a copy (a typed callsign or exchange number) aligned character by
// character with what the station sent, and the confusions counted over many copies, overall, by
// the calling station's accent and by difficulty.
#pragma once

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <utility>

namespace voxpile {

enum class CopyEdit { Same, Replaced, Dropped, Added };

// One step of an alignment: a sent character copied the same or as another, a sent character
// missing from the copy, or a character the copy has beyond what was sent.
struct AlignedCharacter {
  CopyEdit edit;
  QChar sent;   // null for Added
  QChar typed;  // null for Dropped

  friend bool operator==(const AlignedCharacter&, const AlignedCharacter&) = default;
};

// Aligns `typed` with `sent` exactly (letter case included) with the fewest edits. Among equally
// short alignments, the one read from the end keeps a character in place (same or replaced)
// before it takes one as added, and as added before it takes one as dropped.
QList<AlignedCharacter> alignTexts(QStringView sent, QStringView typed);
// The same for a copy: both are compared in capitals, without the spaces around them.
QList<AlignedCharacter> alignCopy(QStringView sent, QStringView typed);

// A confusion: `sent` copied as `typed`; `typed` is null when the character was dropped, `sent`
// when one was added.
struct Confusion {
  QChar sent;
  QChar typed;

  CopyEdit edit() const;
  friend bool operator==(const Confusion&, const Confusion&) = default;
};

inline size_t qHash(const Confusion& confusion, size_t seed = 0) {
  return ::qHash(std::pair(confusion.sent.unicode(), confusion.typed.unicode()), seed);
}

// The confusions of many copies.
class ConfusionCounts {
 public:
  // Counts one copy of `sent` typed as `typed`.
  void add(QStringView sent, QStringView typed);
  // Counts one copy already aligned by alignCopy.
  void add(const QList<AlignedCharacter>& alignment);

  int copies() const { return copies_; }
  // Copies that differ from what was sent.
  int wrongCopies() const { return wrongCopies_; }
  // How often the character was sent: the base of its rates.
  int sentCount(QChar character) const {
    const char16_t code = character.unicode();
    return code < kAsciiEnd ? asciiSent_[code] : otherSent_.value(character);
  }
  int count(const Confusion& confusion) const { return counts_.value(confusion); }
  // The share of the sent character's occurrences copied as this confusion; for an added
  // character, the share of copies that had it added. 0 when there is no base.
  double rate(const Confusion& confusion) const;
  // Every confusion with its count, the most frequent first (ties by sent, then typed character).
  QList<std::pair<Confusion, int>> mostFrequent(qsizetype limit = -1) const;

 private:
  QHash<Confusion, int> counts_;
  // Callsigns and exchanges are ASCII: their characters are counted in place, others in a table.
  static constexpr char16_t kAsciiEnd = 128;
  std::array<int, kAsciiEnd> asciiSent_{};
  QHash<QChar, int> otherSent_;
  int copies_ = 0;
  int wrongCopies_ = 0;
};

// The counts overall and split by the calling station's accent and by difficulty.
class ConfusionTable {
 public:
  void add(QStringView sent, QStringView typed, const QString& accent, const QString& difficulty);
  // The same for a copy already aligned by alignCopy.
  void add(const QList<AlignedCharacter>& alignment, const QString& accent,
           const QString& difficulty);

  const ConfusionCounts& overall() const { return overall_; }
  const QHash<QString, ConfusionCounts>& byAccent() const { return byAccent_; }
  const QHash<QString, ConfusionCounts>& byDifficulty() const { return byDifficulty_; }

 private:
  ConfusionCounts overall_;
  QHash<QString, ConfusionCounts> byAccent_;
  QHash<QString, ConfusionCounts> byDifficulty_;
};

// The confusion in words, as the review says it: "You copied M as N 4 times", "You dropped 5
// twice", "You added an extra W once".
QString confusionInWords(const Confusion& confusion, int count);

}  // namespace voxpile
