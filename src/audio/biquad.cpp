/*
 * Computes normalised second-order filter coefficients; the frequency-based factories turn cutoff
 * and Q into an angle and 2Q, then delegate to the angle-based ones.
 */
#include "audio/biquad.h"

#include <cmath>
#include <numbers>

namespace voxpile {

Biquad::Biquad(double b0, double b1, double b2, double a1, double a2)
    : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}

Biquad Biquad::lowPass(double sampleRate, double cutoff, double q) {
  return lowPassFromAngle(2.0 * std::numbers::pi * cutoff / sampleRate, 2.0 * q);
}

Biquad Biquad::highPass(double sampleRate, double cutoff, double q) {
  return highPassFromAngle(2.0 * std::numbers::pi * cutoff / sampleRate, 2.0 * q);
}

Biquad Biquad::lowPassFromAngle(double w0, double twoQ) {
  const double cosW0 = std::cos(w0);
  const double alpha = std::sin(w0) / twoQ;
  const double a0 = 1.0 + alpha;
  // The numerator and denominator sums are equal, giving a gain of 1 at DC.
  const double b0 = (1.0 - cosW0) / 2.0 / a0;
  return Biquad(b0, (1.0 - cosW0) / a0, b0, -2.0 * cosW0 / a0, (1.0 - alpha) / a0);
}

Biquad Biquad::highPassFromAngle(double w0, double twoQ) {
  const double cosW0 = std::cos(w0);
  const double alpha = std::sin(w0) / twoQ;
  const double a0 = 1.0 + alpha;
  // Here the numerator sums to 0, blocking DC, while the gain at half the sample rate is 1.
  const double b0 = (1.0 + cosW0) / 2.0 / a0;
  return Biquad(b0, -(1.0 + cosW0) / a0, b0, -2.0 * cosW0 / a0, (1.0 - alpha) / a0);
}

}  // namespace voxpile
