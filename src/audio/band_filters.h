// The filters that make audio sound as it does through SSB radios: the receiver's steep 300 to
// 2700 Hz passband, the transmitter's gentler 200 to 2900 Hz band limit, and the soft limiter at
// the end of the receive chain that rounds off what would otherwise clip.
#pragma once

#include <array>
#include <span>

#include "audio/biquad.h"

namespace voxpile {

// Second-order sections run one after another; a fixed capacity, so it never allocates and can
// be rebuilt on the audio thread.
class BiquadCascade {
 public:
  static constexpr int kMaxSections = 8;

  // Appends a section; ignored beyond the capacity.
  void add(const Biquad& section);

  // Filters a block in place, the state running on from block to block. Streams through the
  // sections in a pipeline: the output comes one sample late per section after the
  // first.
  void process(std::span<float> samples);

  // What the sections hold between two blocks: kept and put back, the filter runs on as if it
  // had never stopped.
  struct State {
    std::array<std::array<double, 2>, kMaxSections> sections{};
    std::array<double, kMaxSections> pipe{};
  };
  State state() const { return {state_, pipe_}; }
  void restore(const State& state) {
    state_ = state.sections;
    pipe_ = state.pipe;
  }

  // Chebyshev type I (0.4 dB ripple, even `order` up to 8) low-pass and high-pass sections with
  // the ripple band ending at `edgeHz`: the response stays within 0.4 dB of unity on the passband
  // side and falls steeply beyond.
  void addChebyshevLowPass(double sampleRate, double edgeHz, int order);
  void addChebyshevHighPass(double sampleRate, double edgeHz, int order);

 private:
  template <int N>
  void run(std::span<float> samples);

  std::array<Biquad, kMaxSections> sections_{};
  // The state of each section (transposed direct form II), and what it put out in the previous
  // step.
  std::array<std::array<double, 2>, kMaxSections> state_{};
  std::array<double, kMaxSections> pipe_{};
  int count_ = 0;
  double gain_ = 1.0;
};

// The receiver's passband: 300 to 2700 Hz within 1 dB, at least 24 dB per octave beyond.
class ReceiverFilter {
 public:
  static constexpr double kLowEdgeHz = 300.0;
  static constexpr double kHighEdgeHz = 2700.0;

  explicit ReceiverFilter(int sampleRate);

  int sampleRate() const { return sampleRate_; }
  void process(std::span<float> samples) { cascade_.process(samples); }
  BiquadCascade::State state() const { return cascade_.state(); }
  void restore(const BiquadCascade::State& state) { cascade_.restore(state); }

 private:
  int sampleRate_;
  BiquadCascade cascade_;
};

// A transmitter's audio band limit, about 200 to 2900 Hz, applied to a whole clip (24 kHz).
void limitTransmitterBand(std::span<float> samples, int sampleRate = 24000);

// A soft limiter: unchanged up to the knee, above it a smooth curve that approaches full scale
// and never reaches it, so loud moments are rounded instead of clipped flat.
class SoftLimiter {
 public:
  static constexpr float kKnee = 0.6f;

  static float apply(float x) {
    const float magnitude = x < 0.0f ? -x : x;
    if (magnitude <= kKnee) return x;
    const float limited = kKnee + (1.0f - kKnee) * curve((magnitude - kKnee) / (1.0f - kKnee));
    return x < 0.0f ? -limited : limited;
  }
  static void apply(std::span<float> samples) {
    for (float& s : samples) s = apply(s);
  }

 private:
  // tanh-like, rational: 0 at 0 with slope 1, approaching 1 without reaching it.
  static float curve(float u) { return u / (1.0f + u); }
};

}  // namespace voxpile
