// Preparing and keeping the operator's recordings: silence cut, level matched, one folder per
// callsign, files written whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <random>

#include "audio/keyer_clip.h"
#include "audio/pcm_test_helpers.h"
#include "audio/voice_keyer_store.h"
#include "audio/wav.h"

namespace voxpile {
namespace {

constexpr int kRate = 24000;

// `seconds` of a 440 Hz tone at `amplitude`, with `silence` seconds of faint hiss (-66 dBFS)
// before and after it, as a room sounds around a spoken word.
QByteArray toneInHiss(double silence, double seconds, double amplitude) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> hiss(-20, 20);
  std::vector<int> samples;
  const auto quiet = [&] {
    for (int i = 0; i < int(silence * kRate); ++i) samples.push_back(hiss(random));
  };
  quiet();
  for (int i = 0; i < int(seconds * kRate); ++i) {
    samples.push_back(int(amplitude * std::sin(2 * M_PI * 440.0 * i / kRate)) + hiss(random));
  }
  quiet();
  return testing::pcmFrom(samples);
}

QByteArray generatedCq() {
  QFile file(QStringLiteral(VOXPILE_SOURCE_DIR "/assets/voice/Global/Common/CQ.wav"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return wavToPcmSync(file.readAll());
}

TEST(KeyerClip, TrimmingCutsTheSilenceAroundTheWordsAndKeepsTheirEdges) {
  const QByteArray trimmed = trimSilence(toneInHiss(1.5, 1.0, 6000));
  // The second of tone, 40 ms of margin either side and at most one part-filled frame more.
  EXPECT_GE(pcmDurationMs(trimmed), 1000);
  EXPECT_LE(pcmDurationMs(trimmed), 1100);
}

TEST(KeyerClip, ARecordingOfSilenceOrHissTrimsToNothing) {
  EXPECT_TRUE(trimSilence(testing::constantPcm(kRate, 0)).isEmpty());
  EXPECT_TRUE(trimSilence(toneInHiss(1.0, 0.0, 0)).isEmpty());
  EXPECT_TRUE(trimSilence({}).isEmpty());
  // A click too short to be a word is kept, and the caller's quarter-second rule refuses it.
  EXPECT_LT(pcmDurationMs(trimSilence(toneInHiss(1.0, 0.05, 8000))), kShortestRecordingMs);
}

TEST(KeyerClip, LevellingBringsAQuietRecordingToTheGeneratedMessagesLoudness) {
  const QByteArray generated = generatedCq();
  const double target = pcmRms(generated);
  ASSERT_GT(target, 300.0);
  const QByteArray quiet = trimSilence(toneInHiss(0.5, 0.8, 400));
  const QByteArray levelled = levelToRms(quiet, target);
  EXPECT_EQ(levelled.size(), quiet.size());
  EXPECT_NEAR(pcmRms(levelled), target, target * 0.01);
  // The louder clip is turned down just as well.
  EXPECT_NEAR(pcmRms(levelToRms(toneInHiss(0.2, 0.8, 30000), target)), target, target * 0.01);
}

TEST(KeyerClip, LevellingNeverClips) {
  // A tone asked to be as loud as a full-scale square wave can only reach full-scale peaks.
  const QByteArray levelled = levelToRms(toneInHiss(0.1, 0.5, 1000), 32000);
  const std::vector<int> samples = testing::samplesOf(levelled);
  const int peak = *std::max_element(samples.begin(), samples.end());
  EXPECT_LE(peak, 32767);
  EXPECT_GT(peak, 32000);
  EXPECT_EQ(levelToRms(testing::constantPcm(100, 0), 3000), testing::constantPcm(100, 0));
}

TEST(VoiceKeyerStore, FolderNamesAreCallsignsAndNeverPaths) {
  const struct {
    const char* callsign;
    std::optional<QString> folder;
  } cases[] = {
      {"W1AW", QStringLiteral("W1AW")},
      {" dl1abc ", QStringLiteral("DL1ABC")},
      {"K1ABC/P", QStringLiteral("K1ABC_P")},
      {"VP2E/K1ABC/M", QStringLiteral("VP2E_K1ABC_M")},
      {"", std::nullopt},
      {"../..", std::nullopt},
      {"K1ABC\\P", std::nullopt},
      {"W1 AW", std::nullopt},
      {"W1AW.", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VoiceKeyerStore::folderName(QString::fromUtf8(c.callsign)), c.folder) << c.callsign;
  }
}

TEST(VoiceKeyerStore, RecordingsAreKeptPerCallsignAsCompleteWavFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const VoiceKeyerStore store(dir.filePath(QStringLiteral("keyer")));
  const QByteArray portable = toneInHiss(0.0, 0.5, 5000);
  const QByteArray home = toneInHiss(0.0, 0.3, 3000);

  ASSERT_EQ(store.saveSync(QStringLiteral("k1abc/p"), KeyerMessage::Cq, portable), std::nullopt);
  ASSERT_EQ(store.saveSync(QStringLiteral("K1ABC"), KeyerMessage::Cq, home), std::nullopt);
  EXPECT_EQ(store.loadSync(QStringLiteral("K1ABC/P"), KeyerMessage::Cq), portable);
  EXPECT_EQ(store.loadSync(QStringLiteral("K1ABC"), KeyerMessage::Cq), home);
  EXPECT_EQ(store.loadSync(QStringLiteral("K1ABC/P"), KeyerMessage::Tu), std::nullopt);
  EXPECT_EQ(store.loadSync(QStringLiteral("W1AW"), KeyerMessage::Cq), std::nullopt);

  // One folder per callsign, holding the finished file and nothing half-written beside it.
  const QDir root(store.root());
  EXPECT_EQ(root.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList({QStringLiteral("K1ABC"), QStringLiteral("K1ABC_P")}));
  const QDir folder(root.filePath(QStringLiteral("K1ABC_P")));
  EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("cq.wav")}));
  QFile wav(folder.filePath(QStringLiteral("cq.wav")));
  ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
  EXPECT_EQ(wav.readAll(), pcm16ToWav(portable));

  // Recording again replaces; clearing removes, and clearing what is gone is no error.
  ASSERT_EQ(store.saveSync(QStringLiteral("K1ABC/P"), KeyerMessage::Cq, home), std::nullopt);
  EXPECT_EQ(store.loadSync(QStringLiteral("K1ABC/P"), KeyerMessage::Cq), home);
  EXPECT_EQ(store.removeSync(QStringLiteral("K1ABC/P"), KeyerMessage::Cq), std::nullopt);
  EXPECT_EQ(store.loadSync(QStringLiteral("K1ABC/P"), KeyerMessage::Cq), std::nullopt);
  EXPECT_EQ(store.removeSync(QStringLiteral("K1ABC/P"), KeyerMessage::Cq), std::nullopt);
}

TEST(VoiceKeyerStore, AHalfFileOrABlockedFolderLeavesTheGeneratedMessage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const VoiceKeyerStore store(dir.path());
  ASSERT_EQ(store.saveSync(QStringLiteral("W1AW"), KeyerMessage::Tu, toneInHiss(0, 0.5, 4000)),
            std::nullopt);
  // A file cut short by something else than this store is not taken for a recording.
  const QString path = *store.filePath(QStringLiteral("W1AW"), KeyerMessage::Tu);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.resize(file.size() / 2));
  file.close();
  EXPECT_EQ(store.loadSync(QStringLiteral("W1AW"), KeyerMessage::Tu), std::nullopt);

  // A plain file where the callsign's folder would go: the save says why and throws nothing.
  QFile blocker(dir.filePath(QStringLiteral("K1ABC")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const std::optional<QString> error =
      store.saveSync(QStringLiteral("K1ABC"), KeyerMessage::Cq, toneInHiss(0, 0.5, 4000));
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
  EXPECT_TRUE(store.saveSync(QStringLiteral("../x"), KeyerMessage::Cq, {}).has_value());
}

}  // namespace
}  // namespace voxpile
