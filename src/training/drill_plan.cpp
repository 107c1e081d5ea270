/*
 * Turns tallies of miscopied callsigns into a drill plan, carries that plan through JSON text and
 * back, and words its results for the operator. planDrill chooses the confusions first, and the
 * history's accents and difficulty count only when at least one confusion was found. encode and
 * decode must stay in step, since decode rejects a text that lacks what encode writes. After the
 * drill, drillOutcomes counts the planned confusions again over the new contacts, and the wording
 * functions compare the two rates.
 */
#include "training/drill_plan.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "training/ordered_json.h"
#include "training/record_decode_error.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Below this contact error rate a difficulty is still one the operator copies more often than not.
constexpr double kDifficultyCeiling = 0.5;

QString confusionShort(const Confusion& confusion) {
  // A dropped character has no typed counterpart, so it needs its own wording.
  if (confusion.edit() == CopyEdit::Dropped) return u"%1 dropped"_s.arg(confusion.sent);
  return u"%1 as %2"_s.arg(confusion.sent, confusion.typed);
}

// Rounds to whole percents: 4 of 33 is 0.121 and reads "12 %".
QString percent(double rate) { return u"%1 %"_s.arg(std::lround(rate * 100.0)); }

// "A", "A and B", "A, B and C".
QString listInWords(const QStringList& items) {
  // value(0) gives an empty string for an empty list, where first() would need an item.
  if (items.size() < 2) return items.value(0);
  return items.mid(0, items.size() - 1).join(u", "_s) + u" and "_s + items.last();
}

QString accentInWords(const QString& accent) {
  static const QHash<QString, QString> kNames = {{u"JP"_s, u"Japanese"_s},
                                                 {u"RU"_s, u"Russian"_s},
                                                 {u"UK"_s, u"British"_s},
                                                 {u"IN"_s, u"Indian"_s},
                                                 {u"US"_s, u"American"_s}};
  // An accent without an entry in the table is shown by its own code.
  return kNames.value(accent, accent);
}

QList<DrilledConfusion> mostConfused(const ConfusionCounts& callsigns) {
  QList<DrilledConfusion> all;
  for (const auto& [confusion, count] : callsigns.mostFrequent()) {
    // An added character leaves nothing in the sent callsign to drill.
    if (confusion.edit() == CopyEdit::Added) continue;
    // The denominator is how often the character was sent at all, not how many mistakes it drew,
    // so rate() is the chance of this one confusion.
    all.append({confusion, count, callsigns.sentCount(confusion.sent)});
  }
  // Count decides before rate: 5 of 50 comes ahead of 4 of 8. With equal counts, 4 of 20 comes
  // ahead of 4 of 33. Being stable, the sort leaves full ties in the order mostFrequent gave them.
  std::stable_sort(all.begin(), all.end(), [](const DrilledConfusion& a, const DrilledConfusion& b) {
    if (a.count != b.count) return a.count > b.count;
    return a.rate() > b.rate();
  });
  // Cutting is right only after sorting, as it keeps the front of the list.
  if (all.size() > DrillPlan::kMaxConfusions) all.resize(DrillPlan::kMaxConfusions);
  return all;
}

QStringList worstAccents(const QHash<QString, ContactErrors>& byAccent) {
  QList<std::pair<QString, ContactErrors>> failing;
  for (auto it = byAccent.cbegin(); it != byAccent.cend(); ++it) {
    // Contacts without a known accent cannot steer the choice of callers, and an accent with no
    // wrong contact needs no drilling.
    if (!it.key().isEmpty() && it.value().wrong > 0) failing.append({it.key(), it.value()});
  }
  // A QHash iterates in no fixed order, so ties must be settled fully for the same history to give
  // the same plan. The accent itself is the last key, and being a hash key it is unique.
  std::sort(failing.begin(), failing.end(), [](const auto& a, const auto& b) {
    if (a.second.rate() != b.second.rate()) return a.second.rate() > b.second.rate();
    if (a.second.wrong != b.second.wrong) return a.second.wrong > b.second.wrong;
    return a.first < b.first;
  });
  QStringList accents;
  for (const auto& [accent, tally] : failing) {
    if (accents.size() == DrillPlan::kMaxAccents) break;
    accents.append(accent);
  }
  return accents;
}

TrainingDifficulty drillDifficulty(const QHash<QString, ContactErrors>& byDifficulty) {
  std::optional<TrainingDifficulty> chosen;
  double chosenRate = -1.0;
  // Easiest first: of equal rates, the harder one wins.
  for (const TrainingDifficulty difficulty : TrainingDifficulty::values()) {
    const auto it = byDifficulty.constFind(difficulty.id());
    // A difficulty without contacts has no error rate to compare, so it is passed over rather than
    // taken as faultless.
    if (it == byDifficulty.cend() || it->contacts == 0) continue;
    const double rate = it->rate();
    // With rates 0.1, 0.3 and 0.6 from easiest to hardest, the second is chosen: 0.6 is over the
    // ceiling and 0.3 beats 0.1. A rate of exactly 0.5 is already too high.
    if (rate < kDifficultyCeiling && rate >= chosenRate) {
      chosen = difficulty;
      chosenRate = rate;
    }
  }
  // Nothing is chosen when every tried difficulty is at or over the ceiling, or when none was
  // tried.
  return chosen.value_or(TrainingDifficulty::values().front());
}

QChar oneCharacter(const QString& text, bool allowEmpty) {
  // A null QChar stands for "nothing typed", the form that encode writes as empty text.
  if (text.isEmpty() && allowEmpty) return QChar();
  // size() counts UTF-16 units, so a character that needs a surrogate pair is rejected too.
  if (text.size() != 1) throw RecordDecodeError("drill plan: a confusion needs one character");
  return text.front();
}

}  // namespace

DrillHistory DrillHistory::from(const CopyHistory& history) {
  return {history.callsigns().overall(), history.errorsByAccent(), history.errorsByDifficulty()};
}

DrillPlan::DrillPlan(QList<DrilledConfusion> confusions, QStringList accents,
                     TrainingDifficulty difficulty)
    : confusions_(std::move(confusions)), accents_(std::move(accents)), difficulty_(difficulty) {}

QHash<QChar, int> DrillPlan::characterWeights() const {
  QHash<QChar, int> weights;
  // A character confused in several ways adds up its counts: M as N 4 times and M as K 3 times
  // gives M the weight 7. operator[] starts a new character at 0.
  for (const DrilledConfusion& drilled : confusions_) weights[drilled.confusion.sent] += drilled.count;
  return weights;
}

QString DrillPlan::encode() const {
  QJsonArray confusions;
  for (const DrilledConfusion& drilled : confusions_) {
    const QChar typed = drilled.confusion.typed;
    // A QString made from a null QChar holds one U+0000 character and is not empty, hence the
    // explicit empty string for a dropped character.
    confusions.append(QJsonObject{{u"sent"_s, QString(drilled.confusion.sent)},
                                  {u"typed"_s, typed.isNull() ? QString() : QString(typed)},
                                  {u"count"_s, drilled.count},
                                  {u"sentCount"_s, drilled.sentCount}});
  }
  return ordered_json::encodeObject({{u"type"_s, kEventType.toString()},
                                     {u"confusions"_s, confusions},
                                     {u"accents"_s, QJsonArray::fromStringList(accents_)},
                                     {u"difficultyId"_s, difficulty_.id()}});
}

DrillPlan DrillPlan::decode(const QString& text) {
  using namespace ordered_json;
  const QJsonObject json = parseObject(text, "drill plan");
  if (requireText(json, u"type"_s) != kEventType) {
    throw RecordDecodeError("drill plan: the record is of another type");
  }
  const QJsonValue list = json.value(u"confusions"_s);
  if (!list.isArray()) throw RecordDecodeError("drill plan: \"confusions\" must be an array");
  QList<DrilledConfusion> confusions;
  for (const QJsonValue& item : list.toArray()) {
    if (!item.isObject()) throw RecordDecodeError("drill plan: a confusion must be an object");
    const QJsonObject entry = item.toObject();
    DrilledConfusion drilled;
    drilled.confusion.sent = oneCharacter(requireText(entry, u"sent"_s), false);
    drilled.confusion.typed = oneCharacter(requireText(entry, u"typed"_s), true);
    const qint64 count = requireWholeNumber(entry, u"count"_s);
    const qint64 sentCount = requireWholeNumber(entry, u"sentCount"_s);
    // Checked while still 64 bits wide: count <= sentCount <= the int maximum makes both casts
    // below lossless. 4 of 33 passes, 34 of 33 does not, and 0 of 0 passes with a rate of 0.
    if (count < 0 || count > sentCount || sentCount > std::numeric_limits<int>::max()) {
      throw RecordDecodeError("drill plan: a confusion's counts are out of range");
    }
    if (drilled.confusion.typed == drilled.confusion.sent) {
      throw RecordDecodeError("drill plan: a character copied right is no confusion");
    }
    drilled.count = int(count);
    drilled.sentCount = int(sentCount);
    confusions.append(drilled);
  }
  const std::optional<QStringList> accents = readTexts(json, u"accents"_s);
  if (!accents) throw RecordDecodeError("drill plan: \"accents\" is missing");
  const QString difficultyId = requireText(json, u"difficultyId"_s);
  const TrainingDifficulty difficulty = TrainingDifficulty::fromId(difficultyId);
  // The id must come back unchanged, so a difficulty that fromId gives for some other id is never
  // taken silently.
  if (difficulty.id() != difficultyId) throw RecordDecodeError("drill plan: unknown difficulty");
  return DrillPlan(std::move(confusions), *accents, difficulty);
}

DrillPlan planDrill(const DrillHistory& history, TrainingDifficulty sessionDifficulty) {
  QList<DrilledConfusion> confusions = mostConfused(history.callsigns);
  if (confusions.isEmpty()) return DrillPlan({}, {}, sessionDifficulty);
  return DrillPlan(std::move(confusions), worstAccents(history.errorsByAccent),
                   drillDifficulty(history.errorsByDifficulty));
}

QList<DrillOutcome> drillOutcomes(const DrillPlan& plan, const QList<QsoTableData>& rows) {
  ConfusionCounts during;
  // The callsign as sent goes first and the logged one second; swapped, "M as N" would be counted
  // as "N as M".
  for (const QsoTableData& row : rows) during.add(row.callsignCorrect, row.callsign);
  QList<DrillOutcome> outcomes;
  // Walking the plan instead of the new mistakes keeps an entry for a confusion that did not
  // happen again, with a count of 0.
  for (const DrilledConfusion& before : plan.confusions()) {
    const Confusion& confusion = before.confusion;
    outcomes.append(
        {before, {confusion, during.count(confusion), during.sentCount(confusion.sent)}});
  }
  return outcomes;
}

QString drillOutcomeInWords(const DrillOutcome& outcome) {
  const QString head = confusionShort(outcome.before.confusion) + u": "_s +
                       percent(outcome.before.rate()) + u" before, "_s;
  // Without this, rate() would give 0 for a character that never came up, and the line would claim
  // an improvement.
  if (outcome.during.sentCount == 0) return head + u"not sent in this drill"_s;
  // The verdict compares the rounded percents that are printed. 12.3 % before and 11.8 % during
  // both show as 12 % and read "as often".
  const long before = std::lround(outcome.before.rate() * 100.0);
  const long during = std::lround(outcome.during.rate() * 100.0);
  const QString verdict = during < before   ? u"rarer"_s
                          : during > before ? u"more often"_s
                                            : u"as often"_s;
  return head + percent(outcome.during.rate()) + u" in this drill ("_s + verdict + u")"_s;
}

QString drillStartNotice(const DrillPlan& plan) {
  if (plan.isFallback()) return u"No mistakes to drill yet: this session runs as a normal run."_s;
  QStringList confusions;
  for (const DrilledConfusion& drilled : plan.confusions()) {
    confusions.append(confusionShort(drilled.confusion));
  }
  QString notice = u"Drilling "_s + listInWords(confusions);
  // The caller part is left out when no accent is drilled, as in "Drilling M as N and 5 dropped,
  // at ...".
  if (!plan.accents().isEmpty()) {
    QStringList accents;
    for (const QString& accent : plan.accents()) accents.append(accentInWords(accent));
    notice += u", with "_s + listInWords(accents) + u" callers"_s;
  }
  return notice + u", at "_s + plan.difficulty().label() + u"."_s;
}

}  // namespace voxpile
