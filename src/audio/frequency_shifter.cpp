#include "audio/frequency_shifter.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/vector_state.h"

namespace voxpile {
namespace {

// Odd length; every even tap of a Hilbert filter is zero, so only the odd ones are kept.
constexpr int kTaps = 127;
constexpr int kHalf = kTaps / 2;

// h[k] = 2 / (pi k) for odd k, shaped by a Blackman window; odd[j] holds the tap at k = 2j + 1.
const std::array<double, (kHalf + 1) / 2>& hilbertTaps() {
  static const auto taps = [] {
    std::array<double, (kHalf + 1) / 2> odd{};
    for (std::size_t j = 0; j < odd.size(); ++j) {
      const int k = 2 * static_cast<int>(j) + 1;
      const double position = static_cast<double>(k + kHalf) / (kTaps - 1);
      const double window = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * position) +
                            0.08 * std::cos(4.0 * std::numbers::pi * position);
      odd[j] = 2.0 / (std::numbers::pi * k) * window;
    }
    return odd;
  }();
  return taps;
}

}  // namespace

void shiftFrequency(std::span<float> samples, double hz, int sampleRate) {
  if (hz == 0.0 || samples.empty() || sampleRate <= 0) return;
  const auto& taps = hilbertTaps();
  const auto n = static_cast<std::ptrdiff_t>(samples.size());
  // A copy padded with silence on both sides, so the filter reads no bounds checks.
  std::vector<double> padded(static_cast<std::size_t>(n + 2 * kHalf), 0.0);
  for (std::ptrdiff_t i = 0; i < n; ++i) padded[static_cast<std::size_t>(i + kHalf)] = samples[i];

  clearUpperVectorState();
  // The oscillator turns by rotation and is renewed from the library's sine now and then.
  const double step = 2.0 * std::numbers::pi * hz / sampleRate;
  const double stepCos = std::cos(step);
  const double stepSin = std::sin(step);
  double c = 1.0;
  double s = 0.0;
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const double* centre = padded.data() + i + kHalf;
    double quadrature = 0.0;
    for (std::size_t j = 0; j < taps.size(); ++j) {
      const auto k = static_cast<std::ptrdiff_t>(2 * j + 1);
      quadrature += taps[j] * (centre[-k] - centre[k]);
    }
    samples[i] = static_cast<float>(*centre * c - quadrature * s);
    if ((i & 1023) == 1023) {
      const double angle = step * static_cast<double>(i + 1);
      c = std::cos(angle);
      s = std::sin(angle);
    } else {
      const double nextC = c * stepCos - s * stepSin;
      s = s * stepCos + c * stepSin;
      c = nextC;
    }
  }
}

}  // namespace voxpile
