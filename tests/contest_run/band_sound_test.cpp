// A pile-up session rendered in virtual time sounds like an SSB band: what is received lies in the
// receiver's passband, no clip clicks or clips, stations differ in level and voice and take their
// time to answer, and a replay from the same seeds is the same sound to the sample.
#include <gtest/gtest.h>

#include "support/band_session.h"

namespace voxpile {
namespace {

SessionHarness::Options pileupSession() {
  SessionHarness::Options options;
  options.modeId = QStringLiteral("pileup");
  options.difficultyId = QStringLiteral("standard");
  options.durationMinutes = 3;
  options.audioSeed = 4242;
  options.outputRate = 24000;
  options.band = BandConditions{};
  return options;
}

TEST(BandSound, APileupSessionSoundsLikeAReceiverOnABandAndReplaysToTheSample) {
  const band::Recording recording = band::recordSession(pileupSession());
  ASSERT_GE(recording.contacts, 5);
  const band::Figures f = band::measure(recording);

  EXPECT_LT(f.received.below, 0.03);
  EXPECT_LT(f.received.above, 0.01);
  EXPECT_LE(f.largestClipEdge, 0.005);
  EXPECT_EQ(f.clampedRuns, 0);
  EXPECT_GE(f.replies, 5);
  EXPECT_GE(f.fastestReplyMs, 195.0);
  EXPECT_LE(f.slowestReplyMs, 805.0);
  EXPECT_GE(f.levelSpreadDb, 15.0);
  EXPECT_GE(f.largestPileup, 2);
  EXPECT_EQ(f.distinctVoicesInIt, f.largestPileup);

  const band::Recording replay = band::recordSession(pileupSession());
  EXPECT_TRUE(replay.output == recording.output);
}

TEST(BandSound, CuttingAStationShortFadesItOutInsteadOfClicking) {
  const band::Recording recording = band::recordSession(
      pileupSession(), /*muteBed=*/true, [](SessionHarness& h) { band::cutStationsShort(h, 4); });
  const band::Cuts cuts = band::measureCuts(recording);
  ASSERT_GE(cuts.count, 3);
  EXPECT_LE(cuts.largestExcess, 0.005);
}

}  // namespace
}  // namespace voxpile
