// Seeded random streams of a training session.
//
// One practice seed becomes four independent streams (callsign, exchange, phonic, audio), so the
// draws of one concern never shift those of another. Everything here is fully deterministic and
// identical on every platform and standard library: recorded practice seeds must replay the same
// session forever, so the generator and the bounded draw below must not change.
#pragma once

#include <QStringView>
#include <QtGlobal>
#include <array>
#include <cstdint>

namespace voxpile {

// xoshiro256** seeded through SplitMix64 from a whole-number seed.
class RandomStream {
 public:
  explicit RandomStream(qint64 seed);

  // The next raw 64-bit output.
  std::uint64_t nextUint64();
  // A uniform whole number from 0 to bound - 1 (Lemire's multiply-shift with rejection, on the
  // upper 32 bits of each output). Throws std::invalid_argument when bound is not positive.
  int nextInt(int bound);
  // A uniform real number in [0, 1) made from the upper 53 bits of one output.
  double nextDouble();

  friend bool operator==(const RandomStream&, const RandomStream&) = default;

 private:
  static constexpr std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
  }
  [[noreturn]] static void throwBadBound();

  std::array<std::uint64_t, 4> state_{};
};

// The draws are defined here so the audio code's per-sample loops can inline them.
inline std::uint64_t RandomStream::nextUint64() {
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

inline int RandomStream::nextInt(int bound) {
  if (bound <= 0) throwBadBound();
  const auto range = static_cast<std::uint32_t>(bound);
  auto draw = [this] { return static_cast<std::uint32_t>(nextUint64() >> 32); };
  std::uint64_t m = std::uint64_t{draw()} * range;
  auto low = static_cast<std::uint32_t>(m);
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

inline double RandomStream::nextDouble() {
  return static_cast<double>(nextUint64() >> 11) * 0x1.0p-53;
}

class SessionRandom {
 public:
  explicit SessionRandom(qint64 seed);

  // Uniform 0 .. n - 1 from the callsign stream.
  int nextCallsignIndex(int n);
  // Uniform 1 .. n from the exchange stream (one draw below n, plus one).
  int nextExchange(int n);
  // Uniform 0 .. n - 1 from the phonic stream.
  int nextPhonicType(int n);

  // The streams themselves, for users that draw other kinds of values (the audio effects draw
  // real numbers from the audio stream; exchange generators draw from the exchange stream).
  RandomStream& callsign() { return callsign_; }
  RandomStream& exchange() { return exchange_; }
  RandomStream& phonic() { return phonic_; }
  RandomStream& audio() { return audio_; }

 private:
  // The seed of a named stream: the seed's low 31 bits, then h = (h * 31 + c) mod 2^31 for each
  // UTF-16 code c of the label; 0 becomes 1.
  static qint64 derive(qint64 seed, QStringView label);

  RandomStream callsign_;
  RandomStream exchange_;
  RandomStream phonic_;
  RandomStream audio_;
};

}  // namespace voxpile
