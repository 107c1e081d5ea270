#include "audio/pileup_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/pcm_test_helpers.h"

namespace voxpile {
namespace {

using testing::constantPcm;
using testing::pcmFrom;
using testing::samplesOf;

// The soft clip written independently of the mixer: tanh of the value as a fraction of full scale.
int softClipped(double sum) {
  return static_cast<int>(std::round(std::tanh(sum / 32768.0) * 32767.0));
}

TEST(MixPileup, WithoutOtherCallersTheFirstClipComesBackUnclipped) {
  const QByteArray first = pcmFrom({32767, -32768, 5, 0});
  const QByteArray mixed = mixPileup(first, {}, 3600);
  EXPECT_EQ(mixed, first);
  EXPECT_EQ(mixed.constData(), first.constData());
}

TEST(MixPileup, LaterCallersStartStaggeredAtHalfLevel) {
  const QByteArray clip = constantPcm(4800, 8000);
  const std::vector<int> mixed = samplesOf(mixPileup(clip, {clip}, 3600));
  ASSERT_EQ(mixed.size(), 8400u);
  const int firstOnly = softClipped(8000);
  const int both = softClipped(12000);
  const int secondOnly = softClipped(4000);
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    const int expected = i < 3600 ? firstOnly : i < 4800 ? both : secondOnly;
    ASSERT_EQ(mixed[i], expected) << "sample " << i;
  }
  EXPECT_EQ(firstOnly, 7845);  // compressed a little even without overload
}

TEST(MixPileup, OutputLengthIsTheLatestEndOfAnyCaller) {
  struct Case {
    qsizetype first;
    std::vector<qsizetype> others;
    int stagger;
    qsizetype length;
  };
  const Case cases[] = {
      {4800, {4800}, 3600, 8400},
      {100, {5000}, 3600, 8600},          // a longer later caller runs past the first
      {20000, {100, 100}, 3600, 20000},   // short later callers end inside the first
      {10, {10, 9000, 10}, 7200, 23400},  // the middle caller ends last
      {0, {10}, 3600, 3610},
  };
  for (const Case& c : cases) {
    QList<QByteArray> others;
    for (const qsizetype n : c.others) others.append(constantPcm(n, 1));
    EXPECT_EQ(mixPileup(constantPcm(c.first, 1), others, c.stagger).size() / 2, c.length)
        << c.first << " + " << c.others.size() << " callers";
  }
}

TEST(MixPileup, EachCallerLandsAtItsOwnOffset) {
  // Single impulses show where each clip was placed and at which gain.
  const QByteArray impulse = pcmFrom({16000});
  const std::vector<int> mixed = samplesOf(mixPileup(impulse, {impulse, impulse}, 5));
  ASSERT_EQ(mixed.size(), 11u);
  std::vector<int> expected(11, 0);
  expected[0] = softClipped(16000);
  expected[5] = softClipped(8000);
  expected[10] = softClipped(8000);
  EXPECT_EQ(mixed, expected);
}

TEST(MixPileup, SoftClipOfKnownValues) {
  // A lone full-scale sample, silence, and the negative side.
  const std::vector<int> mixed =
      samplesOf(mixPileup(pcmFrom({32767, 0, -32768, -100}), {pcmFrom({})}, 100));
  ASSERT_EQ(mixed.size(), 100u);
  EXPECT_EQ(mixed[0], 24955);
  EXPECT_EQ(mixed[1], 0);
  EXPECT_EQ(mixed[2], -24955);
  EXPECT_EQ(mixed[3], -100);
}

TEST(MixPileup, SilenceStaysSilent) {
  const QByteArray silence = constantPcm(3000, 0);
  EXPECT_EQ(samplesOf(mixPileup(silence, {silence, silence}, 3600)),
            std::vector<int>(3000 + 2 * 3600, 0));
}

TEST(MixPileup, HugeSumsSaturateAtFullScaleWithoutWrapping) {
  for (const int value : {32767, -32768}) {
    const QByteArray loud = constantPcm(50, value);
    QList<QByteArray> others;
    for (int i = 0; i < 40; ++i) others.append(loud);  // 21 times full scale stacked
    const std::vector<int> mixed = samplesOf(mixPileup(loud, others, 0));
    const int expected = value > 0 ? 32767 : -32767;
    EXPECT_EQ(mixed, std::vector<int>(50, expected)) << value;
  }
  // Moderately over full scale still saturates smoothly, never flips sign.
  const QByteArray loud = constantPcm(10, 32767);
  const std::vector<int> mixed = samplesOf(mixPileup(loud, {loud, loud, loud, loud}, 0));
  for (const int s : mixed) EXPECT_GT(s, 32000);
}

// Every half-sample value a mix can hold, from silence far into saturation, comes out exactly as
// the defined soft clip: c = v / 32768, tanh(c) = (e^2c - 1) / (e^2c + 1), times 32767, rounded
// half away from zero.
TEST(MixPileup, EverySumIsSoftClippedExactlyByTheDefinition) {
  std::vector<int> ramp(65536);
  for (int i = 0; i < 65536; ++i) ramp[static_cast<size_t>(i)] = i - 32768;
  const QByteArray first = pcmFrom(ramp);
  for (const int copies : {1, 3, 7}) {
    for (const int level : {-32768, -20000, -1, 0, 1, 20000, 32767}) {
      const QList<QByteArray> others(copies, constantPcm(65536, level));
      const std::vector<int> mixed = samplesOf(mixPileup(first, others, 0));
      ASSERT_EQ(mixed.size(), ramp.size());
      for (size_t i = 0; i < ramp.size(); ++i) {
        const double v = ramp[i] + 0.5 * copies * level;
        const double c = v / 32768.0;
        const double e = std::exp(2.0 * c);
        const double expected = c > 20.0 ? 1.0 : c < -20.0 ? -1.0 : (e - 1.0) / (e + 1.0);
        ASSERT_EQ(mixed[i], static_cast<int>(std::round(expected * 32767.0)))
            << "sum " << v << " of " << copies << " callers at " << level;
      }
    }
  }
}

}  // namespace
}  // namespace voxpile
