/*
 * Pins down the random numbers of a practice session. A session seed is turned into four separate
 * streams, one each for callsigns, exchanges, phonics and audio, and every stream moves on by its
 * own draws. Golden tables freeze the raw words and the bounded and real draws, further tables
 * check how stream seeds are derived, and the remaining tests check independence, bounds and
 * spread. Seeds are fixed throughout, so even the statistical tests give the same result on every
 * run.
 */
#include "common/session_random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace voxpile {
namespace {

using Words = std::array<std::uint64_t, 3>;

// Takes the stream by value, so the draws advance a copy and leave the session's own stream where
// it was.
Words firstWords(RandomStream stream) {
  Words words{};
  for (auto& w : words) w = stream.nextUint64();
  return words;
}

// Recorded practice seeds replay a session only while these stay the same. Never update them
// to make a changed generator pass.
TEST(SessionRandomGolden, FirstOutputsOfEveryStreamAreFrozen) {
  struct Case {
    qint64 seed;
    Words callsign, exchange, phonic, audio;
  };
  const Case cases[] = {
      {0,
       {0x8c2af0a028cfbb88ULL, 0xb1caed4c99557e31ULL, 0x40d41ac1ed2fca20ULL},
       {0x88a437d118572cc3ULL, 0x07b3d6cea1aacd05ULL, 0x60c796bc39a08fc1ULL},
       {0x5a1430b9e09ee84aULL, 0x85527d61b8635260ULL, 0x685f756039f9a183ULL},
       {0xcbe485957ca409b4ULL, 0x364823abdcf1012bULL, 0x42dcbf4148ceea1dULL}},
      {42,
       {0x48c485a6b66ee8fbULL, 0xd943c924b686c244ULL, 0xd4d89e2ee00a1194ULL},
       {0x73b5e698ec7de110ULL, 0xea54e7e897f5b1a0ULL, 0x8c26907891cd2442ULL},
       {0x8a28aaee32d0bf50ULL, 0x728a8b1b4d7b956aULL, 0x69eceb26978ecac3ULL},
       {0x52936c00ec0bbf57ULL, 0xa16247b7a912aa48ULL, 0x89e105b7eab9d604ULL}},
      {-1,
       {0x05001b66d869ad18ULL, 0xb1fdf5c707071af1ULL, 0xfc5426fb344abf1dULL},
       {0x39e3f58517f645f5ULL, 0xc287b738b2e209b2ULL, 0x25cd35c3a839c4acULL},
       {0x081b0b714aad3f95ULL, 0x8c3163bf5a7f3e76ULL, 0xbcb7cefc0ee3c260ULL},
       {0xeabdb11bdf5df913ULL, 0xa390251b06ea63c1ULL, 0x3ee98cf5c5a153d1ULL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    SessionRandom random(c.seed);
    EXPECT_EQ(firstWords(random.callsign()), c.callsign);
    EXPECT_EQ(firstWords(random.exchange()), c.exchange);
    EXPECT_EQ(firstWords(random.phonic()), c.phonic);
    EXPECT_EQ(firstWords(random.audio()), c.audio);
  }
}

// These draws can be traced to the raw words above. For seed 0 the first callsign word is about
// 0.5475 of 2^64, and times 1000 that gives index 547. The first exchange word is about 0.5338 of
// it, which times 3000 gives 1601, plus 1 for a range that starts at 1. The first audio word gives
// 0.7964 directly.
TEST(SessionRandomGolden, BoundedAndRealDrawsAreFrozen) {
  struct Case {
    qint64 seed;
    std::array<int, 6> callsignIndex;  // nextCallsignIndex(1000)
    std::array<int, 6> exchange;       // nextExchange(3000)
    std::array<int, 6> phonic;         // nextPhonicType(3)
    std::array<double, 3> audio;       // audio().nextDouble()
  };
  const Case cases[] = {
      {0,
       {547, 694, 253, 629, 464, 50},
       {1602, 91, 1135, 2689, 2047, 70},
       {1, 1, 1, 2, 2, 0},
       {0.79645571612913113, 0.21203825899005224, 0.26118083328111263}},
      {42,
       {284, 848, 831, 658, 267, 477},
       {1356, 2747, 1643, 1979, 2165, 99},
       {1, 1, 1, 1, 2, 1},
       {0.32256197950850563, 0.63040588601968273, 0.53858981838377606}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    SessionRandom random(c.seed);
    for (int v : c.callsignIndex) EXPECT_EQ(random.nextCallsignIndex(1000), v);
    for (int v : c.exchange) EXPECT_EQ(random.nextExchange(3000), v);
    for (int v : c.phonic) EXPECT_EQ(random.nextPhonicType(3), v);
    // audio() has to hand out the session's own stream and not a copy, or each round would draw
    // the first value again.
    for (double v : c.audio) EXPECT_DOUBLE_EQ(random.audio().nextDouble(), v);
  }
}

// Stream seeds: low 31 bits of the seed, then h = h * 31 + c over the label, modulo 2^31, 0 -> 1.
// The expected seeds were worked out by hand from that rule.
TEST(SessionRandomDerive, StreamsAreSeededFromSeedAndLabel) {
  struct Case {
    qint64 seed;
    qint64 callsign, exchange, phonic, audio;
  };
  // For seed 0 the audio value is just the hash of "audio": 97, 3124, 96944, 3005369, 93166550.
  // Seed 42 adds 42 * 31^5 = 1202424342 to that, which gives 1295590892, still below 2^31.
  const Case cases[] = {
      {0, 1975777563, 1989774883, 1158443313, 93166550},
      {42, 1224617797, 1238615117, 1926375899, 1295590892},
      {-1, 1635748378, 1649745698, 270939632, 64537399},  // two's complement: low bits all ones
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    SessionRandom random(c.seed);
    EXPECT_EQ(random.callsign(), RandomStream(c.callsign));
    EXPECT_EQ(random.exchange(), RandomStream(c.exchange));
    EXPECT_EQ(random.phonic(), RandomStream(c.phonic));
    EXPECT_EQ(random.audio(), RandomStream(c.audio));
  }
}

TEST(SessionRandomDerive, OnlyTheLow31BitsOfTheSeedCount) {
  const struct {
    qint64 seed;
    // Each pair differs only in bits 31 and up. Subtracting 2^40 from 42 makes the seed negative
    // but leaves its low 31 bits at 42.
    qint64 sameAs;
  } cases[] = {
      {-1, 2147483647},
      {(qint64{5} << 31) - 1, 2147483647},
      {42 + (qint64{1} << 31), 42},
      {42 - (qint64{1} << 40), 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    SessionRandom random(c.seed);
    SessionRandom reference(c.sameAs);
    EXPECT_EQ(random.callsign(), reference.callsign());
    EXPECT_EQ(random.audio(), reference.audio());
  }
  // Seeds that differ in the lowest bit must give different streams, so the equalities above are
  // not met by streams that ignore the seed.
  SessionRandom random(43);
  SessionRandom other(42);
  EXPECT_NE(random.callsign(), other.callsign());
}

TEST(SessionRandomDerive, ZeroStreamSeedBecomesOne) {
  // 1257225189 * 31^8 + hash("callsign") is a multiple of 2^31.
  SessionRandom random(1257225189);
  EXPECT_EQ(random.callsign(), RandomStream(1));
  // The replacement concerns the callsign stream alone; the exchange label leads the same session
  // seed elsewhere.
  EXPECT_NE(random.exchange(), RandomStream(1));
}

TEST(SessionRandomStreams, DrawsFromOneStreamLeaveTheOthersWhereTheyWere) {
  SessionRandom drawn(7);
  const SessionRandom fresh(7);
  for (int i = 0; i < 50; ++i) drawn.nextCallsignIndex(10);
  // Makes sure the fifty draws did move their own stream, without which the comparisons below
  // would prove nothing.
  EXPECT_NE(drawn.callsign(), SessionRandom(7).callsign());
  SessionRandom copy = fresh;
  EXPECT_EQ(drawn.exchange(), copy.exchange());
  EXPECT_EQ(drawn.phonic(), copy.phonic());
  EXPECT_EQ(drawn.audio(), copy.audio());
}

// A bound of one leaves a single possible result, but the draw must still be taken, or the later
// numbers of a session would depend on the size of the range.
TEST(SessionRandomStreams, BoundOfOneStillConsumesOneDraw) {
  SessionRandom random(3);
  // Copies moved one word ahead serve as the expected state after the first round.
  RandomStream exchangeAfterOne = random.exchange();
  exchangeAfterOne.nextUint64();
  RandomStream callsignAfterOne = random.callsign();
  callsignAfterOne.nextUint64();
  for (int i = 0; i < 20; ++i) {
    // Exchanges count from 1 to the bound, while callsign indexes and phonic types count from 0 to
    // one below it.
    EXPECT_EQ(random.nextExchange(1), 1);
    EXPECT_EQ(random.nextCallsignIndex(1), 0);
    EXPECT_EQ(random.nextPhonicType(1), 0);
    // Compared in the first round only, since the streams move on with every later one.
    if (i == 0) {
      EXPECT_EQ(random.exchange(), exchangeAfterOne);
      EXPECT_EQ(random.callsign(), callsignAfterOne);
    }
  }
}

TEST(SessionRandomStreams, NonPositiveBoundsThrow) {
  RandomStream stream(1);
  EXPECT_THROW(stream.nextInt(0), std::invalid_argument);
  EXPECT_THROW(stream.nextInt(-5), std::invalid_argument);
  SessionRandom random(1);
  EXPECT_THROW(random.nextExchange(0), std::invalid_argument);
}

TEST(SessionRandomStreams, BoundedDrawsCoverTheRangeEvenly) {
  RandomStream stream(2024);
  constexpr int kBound = 6;
  constexpr int kDraws = 60000;
  std::array<int, kBound> counts{};
  for (int i = 0; i < kDraws; ++i) {
    const int v = stream.nextInt(kBound);
    // Checked before v is used as an index into the counts.
    ASSERT_GE(v, 0);
    ASSERT_LT(v, kBound);
    ++counts[v];
  }
  for (int count : counts) EXPECT_NEAR(count, kDraws / kBound, 400);  // about 4 sigma
}

TEST(SessionRandomStreams, LargeBoundsAreNotSkewedTowardsSmallValues) {
  // Reducing a 32-bit draw modulo 3 * 2^29 would put half of all values below 2^30 instead of
  // two thirds.
  RandomStream stream(99);
  // 1610612736, which still fits in an int. 2^30 is two thirds of it, hence the share expected
  // below.
  constexpr int kBound = 3 << 29;
  constexpr int kDraws = 30000;
  int below = 0;
  for (int i = 0; i < kDraws; ++i) {
    const int v = stream.nextInt(kBound);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, kBound);
    if (v < (1 << 30)) ++below;
  }
  // The standard deviation of this share is about 0.0027, so the tolerance leaves room for chance
  // but not for a real skew.
  EXPECT_NEAR(static_cast<double>(below) / kDraws, 2.0 / 3.0, 0.015);
}

TEST(SessionRandomStreams, RealDrawsLieInTheUnitIntervalAndSpreadOverIt) {
  RandomStream stream(5);
  double sum = 0;
  // The two extremes start at the opposite ends, so the first draw replaces both.
  double lowest = 1;
  double highest = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const double v = stream.nextDouble();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    sum += v;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
  // About 20 of the 20000 draws should fall below 0.001 and as many above 0.999, so both ends of
  // the interval are reached.
  EXPECT_LT(lowest, 0.001);
  EXPECT_GT(highest, 0.999);
}

}  // namespace
}  // namespace voxpile
