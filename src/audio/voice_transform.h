// Per-speaker voice shaping of recorded clips: pitch, vocal-tract length and tempo, done with
// pitch-synchronous overlap-add so that each calling station sounds like its own person.
#pragma once

#include <span>
#include <vector>

namespace voxpile {

// How one speaker's voice differs from the recorded one. Values outside the stated ranges are
// clamped to them.
struct VoiceShape {
  double pitchScale = 1.0;    // fundamental frequency multiplier, 0.7 .. 1.4
  double formantScale = 1.0;  // vocal tract: spectral envelope multiplier, 0.85 .. 1.2
  double timeScale = 1.0;     // output length / input length, 0.75 .. 1.25 (1/tempo)
  friend bool operator==(const VoiceShape&, const VoiceShape&) = default;
};

// `input` mono at `sampleRate` (full scale +-1) spoken by the shaped voice. Pure function:
// the same input and shape always give the same samples. Identity shape returns the input
// unchanged. The output has round(input.size() * timeScale) samples.
std::vector<float> transformVoice(std::span<const float> input, const VoiceShape& shape,
                                  int sampleRate = 24000);

}  // namespace voxpile
