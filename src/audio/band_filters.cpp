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
  switch (count_) {
    case 8: return run<8>(samples);
    case 6: return run<6>(samples);
    case 4: return run<4>(samples);
    default: return run<kMaxSections>(samples);
  }
}

// Each step feeds every section the output its predecessor made one step before, so the sections'
// recursions do not wait on each other and the processor runs them side by side; with the count
// fixed at compile time the whole state stays in registers. Sections beyond count_ pass their
// input through (a default Biquad), so the general case is correct too.
template <int N>
void BiquadCascade::run(std::span<float> samples) {
  clearUpperVectorState();
  std::array<double, N> b0{}, b1{}, b2{}, a1{}, a2{}, s1{}, s2{}, pipe{};
  for (int k = 0; k < N; ++k) {
    const Biquad& q = sections_[static_cast<std::size_t>(k)];
    b0[k] = q.b0();
    b1[k] = q.b1();
    b2[k] = q.b2();
    a1[k] = q.a1();
    a2[k] = q.a2();
    s1[k] = state_[static_cast<std::size_t>(k)][0];
    s2[k] = state_[static_cast<std::size_t>(k)][1];
    pipe[k] = pipe_[static_cast<std::size_t>(k)];
  }
  const double gain = gain_;
  for (float& sample : samples) {
    std::array<double, N> in;
    in[0] = static_cast<double>(sample) * gain;
    for (int k = 1; k < N; ++k) in[k] = pipe[k - 1];
    for (int k = 0; k < N; ++k) {
      // Transposed direct form II.
      const double y = b0[k] * in[k] + s1[k];
      s1[k] = b1[k] * in[k] - a1[k] * y + s2[k];
      s2[k] = b2[k] * in[k] - a2[k] * y;
      pipe[k] = y;
    }
    sample = static_cast<float>(pipe[N - 1]);
  }
  for (int k = 0; k < N; ++k) {
    state_[static_cast<std::size_t>(k)] = {s1[k], s2[k]};
    pipe_[static_cast<std::size_t>(k)] = pipe[k];
  }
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

ReceiverFilter::ReceiverFilter(int sampleRate) : sampleRate_(sampleRate) {
  cascade_.addChebyshevHighPass(sampleRate, kLowEdgeHz, 8);
  cascade_.addChebyshevLowPass(sampleRate, kHighEdgeHz, 8);
}

void limitTransmitterBand(std::span<float> samples, int sampleRate) {
  // A transmitter's filter cuts hard above the voice band, where a splatter would disturb the
  // neighbours, and more gently below it.
  BiquadCascade cascade;
  cascade.addChebyshevHighPass(sampleRate, 200.0, 4);
  cascade.addChebyshevLowPass(sampleRate, 2900.0, 8);
  cascade.process(samples);
}

}  // namespace voxpile
