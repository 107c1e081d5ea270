/*
 * Produces repeatable random numbers: the same seed and the same order of calls give the same
 * values. A stream spreads its seed over the state of a xoshiro256** generator with SplitMix64 and
 * derives bounded integers and fractions from the 64-bit output. A session holds four streams with
 * seeds derived from different labels, so extra draws from one don't shift the others.
 */
#include "training/session_random.h"

#include <stdexcept>

namespace voxpile {
namespace {

// k must stay between 1 and 63, because a shift by 64 bits is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t splitMix64(std::uint64_t& state) {
  state += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

RandomStream::RandomStream(qint64 seed) {
  std::uint64_t sm = static_cast<std::uint64_t>(seed);
  for (auto& word : state_) word = splitMix64(sm);
  // SplitMix64 never yields four zero words in a row, so xoshiro's all-zero state is unreachable.
}

std::uint64_t RandomStream::nextUint64() {
  // The result is taken from the state before it is advanced below.
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

int RandomStream::nextInt(int bound) {
  if (bound <= 0) throw std::invalid_argument("RandomStream::nextInt: bound must be positive");
  const auto range = static_cast<std::uint32_t>(bound);
  auto draw = [this] { return static_cast<std::uint32_t>(nextUint64() >> 32); };
  std::uint64_t m = std::uint64_t{draw()} * range;
  auto low = static_cast<std::uint32_t>(m);
  // The high half of draw * range is the result, and redrawing the surplus keeps all results
  // equally likely. For a range of 3 the threshold is 1, so only a low half of 0 is redrawn; for a
  // power of two it is 0 and nothing is. The modulo is skipped when low is already at least range.
  if (low < range) {
    // 2^32 mod range: products whose low half falls below it are the surplus to reject.
    const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
    while (low < threshold) {
      m = std::uint64_t{draw()} * range;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(m >> 32);
}

// The top 53 bits fill a double's precision exactly, giving values from 0 up to but not including
// 1.
double RandomStream::nextDouble() { return static_cast<double>(nextUint64() >> 11) * 0x1.0p-53; }

SessionRandom::SessionRandom(qint64 seed)
    : callsign_(derive(seed, u"callsign")),
      exchange_(derive(seed, u"exchange")),
      phonic_(derive(seed, u"phonic")),
      audio_(derive(seed, u"audio")) {}

int SessionRandom::nextCallsignIndex(int n) { return callsign_.nextInt(n); }

int SessionRandom::nextExchange(int n) { return exchange_.nextInt(n) + 1; }

int SessionRandom::nextPhonicType(int n) { return phonic_.nextInt(n); }

qint64 SessionRandom::derive(qint64 seed, QStringView label) {
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 31) - 1;
  std::uint64_t h = static_cast<std::uint64_t>(seed) & kMask;
  // Masking at each step keeps h below 2^31, so the product can't overflow. Seeds that differ only
  // above bit 30 give the same result.
  for (const QChar c : label) h = (h * 31 + c.unicode()) & kMask;
  return h == 0 ? 1 : static_cast<qint64>(h);
}

}  // namespace voxpile
