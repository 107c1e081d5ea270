// One second-order IIR filter section (direct form I).
#pragma once

namespace voxpile {

class Biquad {
 public:
  // Passes the signal through unchanged.
  Biquad() = default;
  // Coefficients already divided by a0; the state starts at zero.
  Biquad(double b0, double b1, double b2, double a1, double a2);

  // Audio-cookbook low-pass and high-pass sections with zero state.
  static Biquad lowPass(double sampleRate, double cutoff, double q);
  static Biquad highPass(double sampleRate, double cutoff, double q);
  // The same designs from the normalised angle w0 (radians per sample) and 2 x Q directly, for
  // callers that fix those constants exactly.
  static Biquad lowPassFromAngle(double w0, double twoQ);
  static Biquad highPassFromAngle(double w0, double twoQ);

  // Filters one sample and advances the state. Inline: it runs several times per audio sample.
  double process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

  double b0() const { return b0_; }
  double b1() const { return b1_; }
  double b2() const { return b2_; }
  double a1() const { return a1_; }
  double a2() const { return a2_; }

 private:
  double b0_ = 1.0;
  double b1_ = 0.0;
  double b2_ = 0.0;
  double a1_ = 0.0;
  double a2_ = 0.0;
  double x1_ = 0.0;
  double x2_ = 0.0;
  double y1_ = 0.0;
  double y2_ = 0.0;
};

}  // namespace voxpile
