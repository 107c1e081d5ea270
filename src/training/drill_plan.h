// The plan of a drill session, made from the operator's own mistakes: the callsign characters the
// operator confuses most, the accents the operator fails most with, and the difficulty to drill at.
//
// Planning is a pure function of the history of copies, so that a plan can be made from a fixed
// history and checked. The plan is stored with its session (as a record of its own in the event
// log), so that a replay drills the same as the session it replays, however the history has grown
// since, and the review compares against the rates the drill started from.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "db/table_rows.h"
#include "training/copy_confusions.h"
#include "training/copy_history.h"
#include "training/training_difficulty.h"

namespace voxpile {

// What a drill is planned from: every callsign copied so far, and the contact errors by the calling
// station's accent ("JP", "US", ...) and by difficulty id.
struct DrillHistory {
  ConfusionCounts callsigns;
  QHash<QString, ContactErrors> errorsByAccent;
  QHash<QString, ContactErrors> errorsByDifficulty;

  static DrillHistory from(const CopyHistory& history);
};

// One confusion the drill works on, with how often it happened before the drill.
struct DrilledConfusion {
  Confusion confusion;
  // Times the confusion happened, and times its sent character was sent.
  int count = 0;
  int sentCount = 0;

  double rate() const { return sentCount == 0 ? 0.0 : double(count) / sentCount; }
  bool operator==(const DrilledConfusion&) const = default;
};

class DrillPlan {
 public:
  // At most this many confusions and accents are drilled at once.
  static constexpr qsizetype kMaxConfusions = 4;
  static constexpr qsizetype kMaxAccents = 2;
  // The event-log record type of a plan.
  static constexpr QStringView kEventType = u"drill-plan";

  DrillPlan() = default;
  DrillPlan(QList<DrilledConfusion> confusions, QStringList accents, TrainingDifficulty difficulty);

  // Most frequent first. Empty when there is nothing to drill: the session runs as a normal run.
  const QList<DrilledConfusion>& confusions() const { return confusions_; }
  // The accents worst copied first; empty when no accent stands out.
  const QStringList& accents() const { return accents_; }
  TrainingDifficulty difficulty() const { return difficulty_; }
  bool isFallback() const { return confusions_.isEmpty(); }

  // How much each drilled character weighs in the choice of callers: the times it was confused.
  QHash<QChar, int> characterWeights() const;

  // {"type":"drill-plan","confusions":[{"sent":"M","typed":"N","count":4,"sentCount":33},...],
  // "accents":["JP"],"difficultyId":"standard"}; a dropped character has "typed":"". The type
  // keeps the record apart from the answers beside it in the event log, even for a reader that
  // looks only at payloads.
  QString encode() const;
  // Throws RecordDecodeError for a text that is not such a plan.
  static DrillPlan decode(const QString& text);

  bool operator==(const DrillPlan&) const = default;

 private:
  QList<DrilledConfusion> confusions_;
  QStringList accents_;
  TrainingDifficulty difficulty_;
};

// The plan for `history`: the most frequent callsign confusions that leave a sent character to
// drill (wrong or dropped characters; more frequent first, of equally frequent the likelier), the
// accents with the highest contact error rate, and the difficulty whose error rate is the highest
// below 50 % (the easiest when none is below). With no confusion at all the plan is a fallback at
// `sessionDifficulty`.
DrillPlan planDrill(const DrillHistory& history, TrainingDifficulty sessionDifficulty);

// How a drilled confusion went in the drill, beside the rate it started from.
struct DrillOutcome {
  DrilledConfusion before;
  // The same confusion in the drill's contacts.
  DrilledConfusion during;
};

// Every drilled confusion of `plan` counted over the drill's contacts (`rows`, duplicates
// included), in the plan's order.
QList<DrillOutcome> drillOutcomes(const DrillPlan& plan, const QList<QsoTableData>& rows);

// "M as N: 12 % before, 4 % in this drill (rarer)"; "5 dropped: ..."; "... not sent in this
// drill" when the character never came up.
QString drillOutcomeInWords(const DrillOutcome& outcome);

// The notice of a drill that starts: what it drills, or that it runs as a normal run.
QString drillStartNotice(const DrillPlan& plan);
// The review's line for a drill that ran as a normal run.
inline constexpr QStringView kDrillFallbackReviewLine =
    u"No mistakes to drill yet: this session ran as a normal run.";

}  // namespace voxpile
