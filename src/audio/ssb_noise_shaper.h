// Shapes white noise to the 300 to 2700 Hz passband of an SSB receiver.
#pragma once

#include "audio/biquad.h"

namespace voxpile {

class SsbNoiseShaper {
 public:
  static constexpr int kSampleRate = 24000;

  // Builds the three sections and calibrates `gain` on a fixed noise sequence; the sections keep
  // the state the calibration left behind.
  SsbNoiseShaper();

  // One sample through the high-pass and both low-passes (not multiplied by gain()).
  double filter(double x) { return lowPass2_.process(lowPass1_.process(highPass_.process(x))); }

  // Multiplier that brings uniform noise in [-1, 1) through filter() to an RMS of 1/sqrt(15).
  double gain() const { return gain_; }

 private:
  Biquad highPass_;
  Biquad lowPass1_;
  Biquad lowPass2_;
  double gain_ = 1.0;
};

}  // namespace voxpile
