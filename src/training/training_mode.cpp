/*
 * Maps each training mode to its stored id and menu label through one table, whose rows must stay
 * in the order of Kind.
 */
#include "training/training_mode.h"

namespace voxpile {
namespace {

struct ModeTexts {
  const char16_t* id;
  const char16_t* label;
};

// Indexed by TrainingMode::Kind.
constexpr ModeTexts kTexts[] = {
    {u"run", u"Run"},
    {u"search-and-pounce", u"S&P"},
    {u"pileup", u"Pile-up"},
    {u"drill", u"Drill"},
};

}  // namespace

QList<TrainingMode> TrainingMode::values() { return {Run, SearchAndPounce, Pileup, Drill}; }

// The comparison is exact: "pileup" gives Pileup, but "Pileup" matches no id and gives Run.
TrainingMode TrainingMode::fromId(QStringView id) {
  for (const TrainingMode mode : values()) {
    if (!id.isNull() && id == QStringView(kTexts[mode.kind_].id)) return mode;
  }
  return Run;
}

QString TrainingMode::id() const { return QString::fromUtf16(kTexts[kind_].id); }
QString TrainingMode::label() const { return QString::fromUtf16(kTexts[kind_].label); }

}  // namespace voxpile
