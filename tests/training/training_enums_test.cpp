#include <gtest/gtest.h>

#include <QString>

#include "training/audio_training_profile.h"
#include "training/training_difficulty.h"
#include "training/training_mode.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(TrainingDifficulty, ValuesCarryTheirIdsAndLabels) {
  struct Row {
    TrainingDifficulty difficulty;
    QString id, label;
  };
  const Row rows[] = {
      {TrainingDifficulty::Beginner, u"beginner"_s, u"Beginner"_s},
      {TrainingDifficulty::Standard, u"standard"_s, u"Standard"_s},
      {TrainingDifficulty::Advanced, u"advanced"_s, u"Advanced"_s},
  };
  ASSERT_EQ(
      TrainingDifficulty::values(),
      (QList<TrainingDifficulty>{rows[0].difficulty, rows[1].difficulty, rows[2].difficulty}));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id.toStdString());
    EXPECT_EQ(r.difficulty.id(), r.id);
    EXPECT_EQ(r.difficulty.label(), r.label);
    EXPECT_EQ(TrainingDifficulty::fromId(r.id), r.difficulty);
  }
}

// The beginner hears the callers as they were recorded, one at a time, over a quiet band.
TEST(TrainingDifficulty, BeginnerLeavesTheVoicesAlone) {
  const TrainingDifficulty beginner = TrainingDifficulty::Beginner;
  EXPECT_LE(beginner.tempo(), 1.001);  // the effects leave a clip's speed alone up to here
  EXPECT_EQ(beginner.signalNoise(), 0.0);
  EXPECT_EQ(beginner.qsbDepth(), 0.0);
  EXPECT_EQ(beginner.crashRate(), 0.0);
  EXPECT_EQ(beginner.extraCallers(), 0);
  EXPECT_GT(beginner.noiseBedVolume(), 0.0);  // the band is still heard
}

// Every step up makes copying harder in every respect: faster callers, more noise and static,
// deeper and quicker fading, more callers in a pile-up and less time between their starts.
TEST(TrainingDifficulty, EachStepUpIsHarderInEveryRespect) {
  const QList<TrainingDifficulty> all = TrainingDifficulty::values();
  for (qsizetype i = 1; i < all.size(); ++i) {
    const TrainingDifficulty easier = all[i - 1];
    const TrainingDifficulty harder = all[i];
    SCOPED_TRACE(harder.id().toStdString());
    EXPECT_GT(harder.tempo(), easier.tempo());
    EXPECT_GT(harder.noiseBedVolume(), easier.noiseBedVolume());
    EXPECT_GT(harder.crashRate(), easier.crashRate());
    EXPECT_GT(harder.signalNoise(), easier.signalNoise());
    EXPECT_GT(harder.qsbDepth(), easier.qsbDepth());
    EXPECT_GT(harder.qsbRate(), easier.qsbRate());
    EXPECT_GT(harder.extraCallers(), easier.extraCallers());
    EXPECT_LE(harder.pileupStagger(), easier.pileupStagger());
  }
  for (const TrainingDifficulty d : all) {
    SCOPED_TRACE(d.id().toStdString());
    // Volumes and depths are shares of full scale.
    EXPECT_LE(d.noiseBedVolume(), 1.0);
    EXPECT_LT(d.qsbDepth(), 1.0);
    EXPECT_LT(d.signalNoise(), 1.0);
    EXPECT_GE(d.tempo(), 1.0);  // callers are sped up, never slowed down
  }
  // Pile-up callers start 300 ms apart, and 150 ms apart at the top (samples at 24 kHz).
  EXPECT_EQ(TrainingDifficulty(TrainingDifficulty::Standard).pileupStagger(), 300 * 24);
  EXPECT_EQ(TrainingDifficulty(TrainingDifficulty::Advanced).pileupStagger(), 150 * 24);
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
      {TrainingMode::Drill, u"drill"_s, u"Drill"_s, false, false},
  };
  ASSERT_EQ(TrainingMode::values(),
            (QList<TrainingMode>{rows[0].mode, rows[1].mode, rows[2].mode, rows[3].mode}));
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
  EXPECT_DOUBLE_EQ(AudioTrainingProfile::fromDifficulty(1, TrainingDifficulty::Beginner).volume(),
                   1.0);
  const TrainingDifficulty advanced = TrainingDifficulty::Advanced;
  EXPECT_EQ(profile.tempo(), advanced.tempo());
  EXPECT_EQ(profile.qsbRate(), advanced.qsbRate());
  EXPECT_EQ(profile.pileupStagger(), advanced.pileupStagger());
}

}  // namespace
}  // namespace voxpile
