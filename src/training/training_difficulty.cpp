/*
 * Keeps the settings of each difficulty in one table row and reads them through parametersOf,
 * which uses the level's number as the index. A new level therefore needs a row at the matching
 * position and a place in values(), since fromId finds only the levels listed there.
 */
#include "training/training_difficulty.h"

namespace voxpile {
namespace {

// The rows are filled by position, so the field order must match them; two swapped numbers of the
// same type would still compile.
struct DifficultyParameters {
  const char16_t* id;
  const char16_t* label;
  double tempo;
  double noiseBedVolume;
  double crashRate;
  double signalNoise;
  double qsbDepth;
  double qsbRate;
  int extraCallers;
  int pileupStagger;
  double bandSignalToNoiseDb;
};

// Indexed by TrainingDifficulty::Level.
constexpr DifficultyParameters kParameters[] = {
    {u"beginner", u"Beginner", 1.0, 0.06, 0.0, 0.0, 0.0, 0.0, 0, 7200, 24.0},
    {u"standard", u"Standard", 1.08, 0.22, 0.3, 0.04, 0.1, 0.5, 1, 7200, 15.0},
    {u"advanced", u"Advanced", 1.18, 0.55, 0.7, 0.1, 0.22, 1.0, 2, 3600, 9.0},
};

// There is no range check: the level must be one that has a row.
const DifficultyParameters& parametersOf(TrainingDifficulty::Level level) {
  return kParameters[static_cast<int>(level)];
}

}  // namespace

QList<TrainingDifficulty> TrainingDifficulty::values() { return {Beginner, Standard, Advanced}; }

TrainingDifficulty TrainingDifficulty::fromId(QStringView id) {
  for (const TrainingDifficulty difficulty : values()) {
    // The match is exact, letter case included, so "Advanced" is not found and gives Standard, as
    // a null id does.
    if (!id.isNull() && id == QStringView(parametersOf(difficulty.level_).id)) return difficulty;
  }
  return Standard;
}

// The table texts end in a zero character, which is how fromUtf16 finds their length.
QString TrainingDifficulty::id() const { return QString::fromUtf16(parametersOf(level_).id); }
QString TrainingDifficulty::label() const { return QString::fromUtf16(parametersOf(level_).label); }
double TrainingDifficulty::tempo() const { return parametersOf(level_).tempo; }
double TrainingDifficulty::noiseBedVolume() const { return parametersOf(level_).noiseBedVolume; }
double TrainingDifficulty::crashRate() const { return parametersOf(level_).crashRate; }
double TrainingDifficulty::signalNoise() const { return parametersOf(level_).signalNoise; }
double TrainingDifficulty::qsbDepth() const { return parametersOf(level_).qsbDepth; }
double TrainingDifficulty::qsbRate() const { return parametersOf(level_).qsbRate; }
int TrainingDifficulty::extraCallers() const { return parametersOf(level_).extraCallers; }
int TrainingDifficulty::pileupStagger() const { return parametersOf(level_).pileupStagger; }
double TrainingDifficulty::bandSignalToNoiseDb() const {
  return parametersOf(level_).bandSignalToNoiseDb;
}

}  // namespace voxpile
