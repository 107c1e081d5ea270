// Real-valued draws for the audio effects and the noise bed.
//
// Every random real number in the audio code is built from two bounded whole-number draws (26
// and 27 bits) rather than from the stream's own real-number draw, so the audio of a recorded
// session depends only on the bounded draw and replays the same forever.
#pragma once

#include "common/session_random.h"

namespace voxpile {

// A uniform real number in [0, 1) with 53 random bits: two draws, the upper 26 bits first.
inline double audioUniform(RandomStream& stream) {
  const int a = stream.nextInt(1 << 26);
  const int b = stream.nextInt(1 << 27);
  return (static_cast<double>(a) * 134217728.0 + static_cast<double>(b)) / 9007199254740992.0;
}

// A uniform noise value in [-1, 1).
inline double audioNoise(RandomStream& stream) { return audioUniform(stream) * 2.0 - 1.0; }

}  // namespace voxpile
