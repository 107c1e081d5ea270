#include <gtest/gtest.h>

#include <QString>

#include "training/audio_training_profile.h"
#include "training/training_difficulty.h"
#include "training/training_mode.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(TrainingDifficulty, ValuesCarryTheirIdsLabelsAndParameters) {
  struct Row {
    TrainingDifficulty difficulty;
    QString id, label;
    double tempo, noiseBedVolume, crashRate, signalNoise, qsbDepth, qsbRate;
    int extraCallers, pileupStagger;
  };
  const Row rows[] = {
      {TrainingDifficulty::Beginner, u"beginner"_s, u"Beginner"_s, 1.0, 0.06, 0.0, 0.0, 0.0, 0.0, 0,
       7200},
      {TrainingDifficulty::Standard, u"standard"_s, u"Standard"_s, 1.08, 0.22, 0.3, 0.04, 0.1, 0.5,
       1, 7200},
      {TrainingDifficulty::Advanced, u"advanced"_s, u"Advanced"_s, 1.18, 0.55, 0.7, 0.1, 0.22, 1.0,
       2, 3600},
  };
  ASSERT_EQ(
      TrainingDifficulty::values(),
      (QList<TrainingDifficulty>{rows[0].difficulty, rows[1].difficulty, rows[2].difficulty}));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id.toStdString());
    const TrainingDifficulty d = r.difficulty;
    EXPECT_EQ(d.id(), r.id);
    EXPECT_EQ(d.label(), r.label);
    EXPECT_DOUBLE_EQ(d.tempo(), r.tempo);
    EXPECT_DOUBLE_EQ(d.noiseBedVolume(), r.noiseBedVolume);
    EXPECT_DOUBLE_EQ(d.crashRate(), r.crashRate);
    EXPECT_DOUBLE_EQ(d.signalNoise(), r.signalNoise);
    EXPECT_DOUBLE_EQ(d.qsbDepth(), r.qsbDepth);
    EXPECT_DOUBLE_EQ(d.qsbRate(), r.qsbRate);
    EXPECT_EQ(d.extraCallers(), r.extraCallers);
    EXPECT_EQ(d.pileupStagger(), r.pileupStagger);
    EXPECT_EQ(TrainingDifficulty::fromId(r.id), d);
  }
}

TEST(TrainingDifficulty, UnknownIdsGiveStandard) {
  for (const QString& id : {u"expert"_s, u""_s, QString(), u"Beginner"_s, u" advanced"_s}) {
    EXPECT_EQ(TrainingDifficulty::fromId(id), TrainingDifficulty::Standard) << id.toStdString();
  }
  EXPECT_EQ(TrainingDifficulty(), TrainingDifficulty::Standard);
}

TEST(TrainingMode, IdsLabelsAndLookup) {
  struct Row {
    TrainingMode mode;
    QString id, label;
    bool searchAndPounceMachine, pileups;
  };
  const Row rows[] = {
      {TrainingMode::Run, u"run"_s, u"Run"_s, false, false},
      {TrainingMode::SearchAndPounce, u"search-and-pounce"_s, u"S&P"_s, true, false},
      {TrainingMode::Pileup, u"pileup"_s, u"Pile-up"_s, false, true},
  };
  ASSERT_EQ(TrainingMode::values(),
            (QList<TrainingMode>{rows[0].mode, rows[1].mode, rows[2].mode}));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id.toStdString());
    EXPECT_EQ(r.mode.id(), r.id);
    EXPECT_EQ(r.mode.label(), r.label);
    EXPECT_EQ(r.mode.usesSearchAndPounceMachine(), r.searchAndPounceMachine);
    EXPECT_EQ(r.mode.hasPileups(), r.pileups);
    EXPECT_EQ(TrainingMode::fromId(r.id), r.mode);
  }
  for (const QString& id : {u""_s, QString(), u"Pileup"_s, u"sp"_s, u"search and pounce"_s}) {
    EXPECT_EQ(TrainingMode::fromId(id), TrainingMode::Run) << id.toStdString();
  }
}

TEST(TrainingAudioProfile, KeepsSeedDifficultyAndVolumeAndReadsTheDifficultysParameters) {
  const auto profile =
      AudioTrainingProfile::fromDifficulty(1234, TrainingDifficulty::Advanced, 0.7);
  EXPECT_EQ(profile.audioSeed(), 1234);
  EXPECT_EQ(profile.difficulty(), TrainingDifficulty::Advanced);
  EXPECT_DOUBLE_EQ(profile.volume(), 0.7);
  EXPECT_DOUBLE_EQ(profile.tempo(), 1.18);
  EXPECT_DOUBLE_EQ(profile.qsbRate(), 1.0);
  EXPECT_EQ(profile.pileupStagger(), 3600);
  EXPECT_DOUBLE_EQ(AudioTrainingProfile::fromDifficulty(1, TrainingDifficulty::Beginner).volume(),
                   1.0);
}

}  // namespace
}  // namespace voxpile
