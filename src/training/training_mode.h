// The ways of training: running a frequency, search and pounce, pile-ups, and drills of the
// operator's own mistakes.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace voxpile {

class TrainingMode {
 public:
  enum Kind { Run, SearchAndPounce, Pileup, Drill };

  constexpr TrainingMode() = default;
  constexpr TrainingMode(Kind kind) : kind_(kind) {}  // NOLINT: implicit by design

  // All modes in menu order: run, search and pounce, pile-up, drill.
  static QList<TrainingMode> values();
  // The mode whose id equals `id` exactly; run otherwise. Readers of setting_contest_mode pass
  // "run" when the key is absent.
  static TrainingMode fromId(QStringView id);

  constexpr Kind kind() const { return kind_; }
  // Stored in setting_contest_mode, events and reviews: "run", "search-and-pounce", "pileup",
  // "drill".
  QString id() const;
  // Menu text: "Run", "S&P", "Pile-up", "Drill".
  QString label() const;
  // Search and pounce uses the search-and-pounce contact machine, the others the run machine.
  constexpr bool usesSearchAndPounceMachine() const { return kind_ == SearchAndPounce; }
  // In pile-up mode an answer carries the target caller plus others; else a single caller.
  constexpr bool hasPileups() const { return kind_ == Pileup; }
  // A drill calls with stations chosen from the operator's past mistakes.
  constexpr bool isDrill() const { return kind_ == Drill; }

  friend constexpr bool operator==(TrainingMode, TrainingMode) = default;

 private:
  Kind kind_ = Run;
};

}  // namespace voxpile
