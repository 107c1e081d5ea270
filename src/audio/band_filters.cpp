#include "audio/band_filters.h"

#include <cmath>
#include <numbers>

#include "audio/vector_state.h"

namespace voxpile {
namespace {

// Each side's ripple; the band-pass of both stays within 0.8 dB.
constexpr double kRippleDb = 0.4;

// One analog prototype pole pair (normalised to a 1 rad/s edge) as s^2 + a1 s + a0.
struct PolePair {
  double a1;
  double a0;
};

PolePair chebyshevPair(int order, int k) {
  const double epsilon = std::sqrt(std::pow(10.0, kRippleDb / 10.0) - 1.0);
  const double v = std::asinh(1.0 / epsilon) / order;
  const double theta = (2.0 * k + 1.0) * std::numbers::pi / (2.0 * order);
  const double re = -std::sinh(v) * std::sin(theta);
  const double im = std::cosh(v) * std::cos(theta);
  return {-2.0 * re, re * re + im * im};
}

PolePair butterworthPair(int order, int k) {
  const double theta = (2.0 * k + 1.0) * std::numbers::pi / (2.0 * order);
  return {2.0 * std::sin(theta), 1.0};
}

// The bilinear transform of a0 / (s^2 + a1 s + a0), edge pre-warped to `edgeHz`.
Biquad lowPassSection(PolePair p, double sampleRate, double edgeHz) {
  const double k = std::tan(std::numbers::pi * edgeHz / sampleRate);
  const double k2 = k * k;
  const double d0 = 1.0 + p.a1 * k + p.a0 * k2;
  const double b = p.a0 * k2 / d0;
  return Biquad(b, 2.0 * b, b, (2.0 * p.a0 * k2 - 2.0) / d0, (1.0 - p.a1 * k + p.a0 * k2) / d0);
}

// The same pole pair mapped to a high-pass (s -> 1/s): a0 s^2 / (a0 s^2 + a1 s + 1).
Biquad highPassSection(PolePair p, double sampleRate, double edgeHz) {
  const double k = std::tan(std::numbers::pi * edgeHz / sampleRate);
  const double k2 = k * k;
  const double d0 = k2 + p.a1 * k + p.a0;
  const double b = p.a0 / d0;
  return Biquad(b, -2.0 * b, b, (2.0 * k2 - 2.0 * p.a0) / d0, (k2 - p.a1 * k + p.a0) / d0);
}

double rippleCorrection() { return 1.0 / std::sqrt(std::pow(10.0, kRippleDb / 10.0)); }

}  // namespace

void BiquadCascade::add(const Biquad& section) {
  if (count_ < kMaxSections) sections_[static_cast<std::size_t>(count_++)] = section;
}

void BiquadCascade::process(std::span<float> samples) {
  clearUpperVectorState();
  for (float& s : samples) s = static_cast<float>(process(static_cast<double>(s)));
}

void BiquadCascade::addChebyshevLowPass(double sampleRate, double edgeHz, int order) {
  for (int k = 0; k < order / 2; ++k) {
    add(lowPassSection(chebyshevPair(order, k), sampleRate, edgeHz));
  }
  // The sections have unity gain at DC, where an even order sits at the bottom of its ripple:
  // lower the whole so the passband swings between -ripple and 0 dB instead of overshooting.
  gain_ *= rippleCorrection();
}

void BiquadCascade::addChebyshevHighPass(double sampleRate, double edgeHz, int order) {
  for (int k = 0; k < order / 2; ++k) {
    add(highPassSection(chebyshevPair(order, k), sampleRate, edgeHz));
  }
  gain_ *= rippleCorrection();
}

void BiquadCascade::addButterworthLowPass(double sampleRate, double edgeHz, int order) {
  for (int k = 0; k < order / 2; ++k) {
    add(lowPassSection(butterworthPair(order, k), sampleRate, edgeHz));
  }
}

void BiquadCascade::addButterworthHighPass(double sampleRate, double edgeHz, int order) {
  for (int k = 0; k < order / 2; ++k) {
    add(highPassSection(butterworthPair(order, k), sampleRate, edgeHz));
  }
}

ReceiverFilter::ReceiverFilter(int sampleRate) : sampleRate_(sampleRate) {
  cascade_.addChebyshevHighPass(sampleRate, kLowEdgeHz, 8);
  cascade_.addChebyshevLowPass(sampleRate, kHighEdgeHz, 8);
}

void limitTransmitterBand(std::span<float> samples, int sampleRate) {
  BiquadCascade cascade;
  cascade.addButterworthHighPass(sampleRate, 200.0, 4);
  cascade.addButterworthLowPass(sampleRate, 2900.0, 4);
  cascade.process(samples);
}

}  // namespace voxpile
