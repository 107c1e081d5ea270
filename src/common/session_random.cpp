/*
 * Turns one seed into four generators: derive mixes the seed with each label, and the RandomStream
 * constructor expands the result into its four state words. A draw advances its own stream only.
 */
#include "common/session_random.h"

#include <stdexcept>

namespace voxpile {
namespace {

// Steps the caller's state and scrambles a copy, relying on unsigned wrap-around.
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

void RandomStream::throwBadBound() {
  throw std::invalid_argument("RandomStream::nextInt: bound must be positive");
}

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
  // Masking at each step keeps h below 2^31, so the multiplication cannot overflow. Seed bits
  // above the low 31 have no effect: 5 and 2^31 + 5 give equal streams. Seed 1 and a first letter
  // 'c' (99) give 31 + 99 = 130.
  std::uint64_t h = static_cast<std::uint64_t>(seed) & kMask;
  for (const QChar c : label) h = (h * 31 + c.unicode()) & kMask;
  return h == 0 ? 1 : static_cast<qint64>(h);
}

}  // namespace voxpile
