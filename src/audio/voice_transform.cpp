#include "audio/voice_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "audio/vector_state.h"

namespace voxpile {
namespace {

// Pitch is estimated on a copy decimated to about 4 kHz, which keeps fundamentals up to 400 Hz
// and their first harmonics while making the autocorrelation a small part of the cost.
constexpr double kAnalysisRate = 4000.0;
constexpr double kMinPeriodSeconds = 1.0 / 400.0;
constexpr double kMaxPeriodSeconds = 1.0 / 60.0;
constexpr double kFrameHopSeconds = 0.01;
// Unvoiced stretches and silence are cut into grains at this fixed spacing.
constexpr double kUnvoicedSpacingSeconds = 0.005;
// A frame is voiced when its normalised autocorrelation peak reaches this...
constexpr double kVoicedCorrelation = 0.6;
// ...and its energy is within 40 dB of the loudest frame's (quieter frames are silence).
constexpr double kSilenceEnergyRatio = 1e-4;
// The pitch period is the shortest lag whose correlation peak comes this close to the best one,
// so that a slightly stronger peak at twice the period does not halve the pitch.
constexpr double kOctaveTolerance = 0.9;
// Epochs are searched within this fraction of a period either side of the expected place.
constexpr double kEpochSearch = 0.25;
// Half-width of the energy smoothing that locates each period's epoch.
constexpr double kEpochSmoothingSeconds = 0.0005;
// Overlap-add divides by the summed window, but never by less than this: where grains barely
// overlap (pitch lowered, envelope raised) the output fades between them, as the voice decays
// between glottal pulses, instead of blowing the windowed tails back up to full size.
constexpr float kWindowSumFloor = 0.5f;

// Limits of the clip-wide level correction.
constexpr double kMinLevelGain = 0.5;
constexpr double kMaxLevelGain = 2.0;

constexpr double kMinShape[] = {0.7, 0.85, 0.75};
constexpr double kMaxShape[] = {1.4, 1.2, 1.25};

// Clamps to [lo, hi]; NaN becomes lo.
double clampShape(double value, double lo, double hi) {
  if (!(value >= lo)) return lo;
  return std::min(value, hi);
}

// Half a Hann window, w(v) = 0.5 (1 + cos(pi v)) for v in [0, 1], sampled finely enough that
// linear interpolation between entries is accurate to a few parts per million.
constexpr int kHannSteps = 512;

const std::array<float, kHannSteps + 2>& hannTable() {
  static const std::array<float, kHannSteps + 2> table = [] {
    std::array<float, kHannSteps + 2> t{};
    for (int i = 0; i <= kHannSteps; ++i) {
      t[i] = static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * i / kHannSteps));
    }
    t[kHannSteps + 1] = 0.0f;
    return t;
  }();
  return table;
}

// Catmull-Rom cubic interpolation of `x` at fractional index `position`; zero outside the clip.
float sampleAt(std::span<const float> x, double position) {
  const double floorPos = std::floor(position);
  const auto i = static_cast<std::ptrdiff_t>(floorPos);
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  if (i < -2 || i > n) return 0.0f;
  const float t = static_cast<float>(position - floorPos);
  float p0, p1, p2, p3;
  if (i >= 1 && i + 2 < n) {
    p0 = x[i - 1];
    p1 = x[i];
    p2 = x[i + 1];
    p3 = x[i + 2];
  } else {
    const auto at = [&](std::ptrdiff_t k) { return k >= 0 && k < n ? x[k] : 0.0f; };
    p0 = at(i - 1);
    p1 = at(i);
    p2 = at(i + 1);
    p3 = at(i + 2);
  }
  return p1 + 0.5f * t *
                  (p2 - p0 +
                   t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
}

// Frame-by-frame pitch period of the input, from the normalised autocorrelation of the decimated
// copy.
class PitchTrack {
 public:
  PitchTrack(std::span<const float> x, int sampleRate) {
    const int factor = std::max(1, static_cast<int>(std::lround(sampleRate / kAnalysisRate)));
    const double rate = static_cast<double>(sampleRate) / factor;
    const std::size_t count = x.size() / factor;
    const int minLag = std::max(2, static_cast<int>(std::floor(rate * kMinPeriodSeconds)));
    const int maxLag = std::max(minLag + 2, static_cast<int>(std::ceil(rate * kMaxPeriodSeconds)));
    // Each frame correlates `span` samples ending at its centre with the same span `lag` later,
    // so it reads span + maxLag samples.
    const int span = maxLag;
    const int hop = std::max(1, static_cast<int>(std::lround(rate * kFrameHopSeconds)));
    firstCentre_ = static_cast<double>(span) * factor;
    hop_ = static_cast<double>(hop) * factor;
    if (count < static_cast<std::size_t>(span + maxLag)) return;

    // Box-filtered decimation (its nulls fall on multiples of the analysis rate) and running
    // energy sums, so that every window energy costs one subtraction.
    std::vector<float> d(count);
    std::vector<double> energy(count + 1);
    energy[0] = 0.0;
    const float scale = 1.0f / factor;
    for (std::size_t i = 0; i < count; ++i) {
      float sum = 0.0f;
      for (int k = 0; k < factor; ++k) sum += x[i * factor + k];
      d[i] = sum * scale;
      energy[i + 1] = energy[i] + static_cast<double>(d[i]) * d[i];
    }

    const std::size_t frames = (count - span - maxLag) / hop + 1;
    periods_.assign(frames, 0.0f);
    std::vector<double> frameEnergy(frames);
    std::vector<double> r(maxLag + 2, 0.0);
    double loudest = 0.0;
    for (std::size_t f = 0; f < frames; ++f) {
      const std::size_t start = f * hop;
      frameEnergy[f] = energy[start + span + maxLag] - energy[start];
      loudest = std::max(loudest, frameEnergy[f]);
      const double energyA = energy[start + span] - energy[start];
      if (energyA <= 1e-12) continue;
      const float* a = d.data() + start;
      for (int lag = minLag; lag <= maxLag; ++lag) {
        const float* b = a + lag;
        // Four partial sums keep the adds independent so the loop is not one long chain.
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        int i = 0;
        for (; i + 4 <= span; i += 4) {
          s0 += a[i] * b[i];
          s1 += a[i + 1] * b[i + 1];
          s2 += a[i + 2] * b[i + 2];
          s3 += a[i + 3] * b[i + 3];
        }
        for (; i < span; ++i) s0 += a[i] * b[i];
        const double energyB = energy[start + lag + span] - energy[start + lag];
        const double denominator = std::sqrt(energyA * energyB);
        r[lag] = denominator > 1e-12 ? ((s0 + s1) + (s2 + s3)) / denominator : 0.0;
      }
      int best = minLag;
      for (int lag = minLag + 1; lag <= maxLag; ++lag) {
        if (r[lag] > r[best]) best = lag;
      }
      if (r[best] < kVoicedCorrelation) continue;
      int chosen = best;
      for (int lag = minLag + 1; lag < best; ++lag) {
        if (r[lag] >= kOctaveTolerance * r[best] && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
          chosen = lag;
          break;
        }
      }
      // Parabolic refinement between the neighbouring lags.
      double offset = 0.0;
      if (chosen > minLag && chosen < maxLag) {
        const double curvature = r[chosen - 1] - 2.0 * r[chosen] + r[chosen + 1];
        if (curvature < 0.0) {
          offset = std::clamp(0.5 * (r[chosen - 1] - r[chosen + 1]) / curvature, -0.5, 0.5);
        }
      }
      periods_[f] = static_cast<float>((chosen + offset) * factor);
    }

    // Quiet frames are silence however periodic their residue; lone voiced frames are
    // misdetections; a median of three removes single-frame octave jumps.
    for (std::size_t f = 0; f < frames; ++f) {
      if (frameEnergy[f] < kSilenceEnergyRatio * loudest) periods_[f] = 0.0f;
    }
    std::vector<float> raw = periods_;
    for (std::size_t f = 0; f < frames; ++f) {
      if (raw[f] == 0.0f) continue;
      const float before = f > 0 ? raw[f - 1] : 0.0f;
      const float after = f + 1 < frames ? raw[f + 1] : 0.0f;
      if (before == 0.0f && after == 0.0f) {
        periods_[f] = 0.0f;
      } else if (before != 0.0f && after != 0.0f) {
        periods_[f] = std::max(std::min(before, raw[f]), std::min(std::max(before, raw[f]), after));
      }
    }
  }

  // Pitch period in input samples near `position`, or 0 where the input is unvoiced.
  double periodAt(double position) const {
    if (periods_.empty()) return 0.0;
    const double f = (position - firstCentre_) / hop_;
    if (f <= 0.0) return periods_.front();
    const auto i = static_cast<std::size_t>(f);
    if (i + 1 >= periods_.size()) return periods_.back();
    const double t = f - static_cast<double>(i);
    const double a = periods_[i];
    const double b = periods_[i + 1];
    if (a > 0.0 && b > 0.0) return a + t * (b - a);
    return t < 0.5 ? a : b;
  }

 private:
  std::vector<float> periods_;
  double firstCentre_ = 0.0;
  double hop_ = 1.0;
};

struct PitchMark {
  std::ptrdiff_t position;
  double period;  // local pitch period, or the fixed spacing where unvoiced
  bool voiced;
};

// One mark per pitch period, at the peak of the short-time energy (squared signal summed over
// `smoothing` samples either side): that is just after the glottal closure, where each period's
// excitation and largest swings lie. Grains centred there line up from period to period and carry
// the excitation at full window weight whatever the waveform's polarity. Unvoiced stretches get
// marks at `unvoicedSpacing`. `energy` is a scratch buffer.
void findPitchMarks(std::span<const float> x, const PitchTrack& track, double unvoicedSpacing,
                    std::ptrdiff_t smoothing, std::vector<double>& energy,
                    std::vector<PitchMark>& marks) {
  const auto n = static_cast<std::ptrdiff_t>(x.size());
  const auto spacing = static_cast<std::ptrdiff_t>(unvoicedSpacing);
  energy.resize(x.size() + 1);
  energy[0] = 0.0;
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    energy[i + 1] = energy[i] + static_cast<double>(x[i]) * x[i];
  }
  const auto localEnergy = [&](std::ptrdiff_t i) {
    return energy[std::min(n, i + smoothing + 1)] -
           energy[std::max<std::ptrdiff_t>(0, i - smoothing)];
  };
  while (true) {
    const bool first = marks.empty();
    const PitchMark last = first ? PitchMark{0, 0.0, false} : marks.back();
    const double step = first ? 0.0 : (last.voiced ? last.period : unvoicedSpacing);
    const double probe = static_cast<double>(last.position) + step;
    if (probe >= static_cast<double>(n)) break;
    const double period = track.periodAt(probe);
    if (period <= 0.0) {
      marks.push_back({first ? 0 : last.position + spacing, unvoicedSpacing, false});
      continue;
    }
    // Any window one period long holds exactly one epoch; once locked on, the search narrows
    // around the expected place so that a rival peak in the period cannot pull the marks.
    double lo = 0.0;
    double hi = period;
    if (!first) {
      const double centre = static_cast<double>(last.position) + period;
      const double reach = last.voiced ? kEpochSearch * period : 0.5 * period;
      lo = centre - reach;
      hi = centre + reach;
    }
    auto from = std::max<std::ptrdiff_t>(first ? 0 : last.position + 1,
                                         static_cast<std::ptrdiff_t>(std::ceil(lo)));
    const auto to = std::min<std::ptrdiff_t>(n - 1, static_cast<std::ptrdiff_t>(std::floor(hi)));
    if (from > to) break;
    std::ptrdiff_t peak = from;
    double peakEnergy = localEnergy(from);
    for (++from; from <= to; ++from) {
      const double e = localEnergy(from);
      if (e > peakEnergy) {
        peak = from;
        peakEnergy = e;
      }
    }
    marks.push_back({peak, period, true});
  }
}

}  // namespace

std::vector<float> transformVoice(std::span<const float> input, const VoiceShape& shape,
                                  int sampleRate) {
  if (shape == VoiceShape{} || input.empty()) return {input.begin(), input.end()};
  const double pitch = clampShape(shape.pitchScale, kMinShape[0], kMaxShape[0]);
  const double formant = clampShape(shape.formantScale, kMinShape[1], kMaxShape[1]);
  const double time = clampShape(shape.timeScale, kMinShape[2], kMaxShape[2]);
  const int rate = std::max(sampleRate, 1000);

  const auto n = static_cast<std::ptrdiff_t>(input.size());
  const auto outCount = static_cast<std::ptrdiff_t>(std::llround(static_cast<double>(n) * time));
  std::vector<float> out(outCount, 0.0f);
  if (outCount == 0) return out;

  clearUpperVectorState();
  const PitchTrack track(input, rate);
  const double unvoicedSpacing = std::round(rate * kUnvoicedSpacingSeconds);
  std::vector<PitchMark> marks;
  marks.reserve(static_cast<std::size_t>(n / (rate * kMinPeriodSeconds)) + 8);
  std::vector<double> energy;
  findPitchMarks(input, track, unvoicedSpacing,
                 static_cast<std::ptrdiff_t>(rate * kEpochSmoothingSeconds), energy, marks);

  // Synthesis marks follow each other by the local period divided by the pitch factor. Each
  // voiced one takes the grain of the analysis mark nearest to its place on the input's time axis,
  // resampled by the formant factor, which moves the spectral envelope. Unvoiced grains carry on
  // reading the input where the previous unvoiced grain left off, so that neighbouring grains
  // overlap in phase and hiss keeps its level; they jump back to the time axis only when they
  // have drifted half a grain away from it.
  std::vector<float> weight(outCount, 0.0f);
  const auto& hann = hannTable();
  const double reach = rate * kMaxPeriodSeconds / formant + 2.0;
  const double fromOutput = 1.0 / time;
  std::size_t k = 0;
  bool lastUnvoiced = false;
  double lastPlace = 0.0;
  double lastCentre = 0.0;
  for (double at = 0.0; at < static_cast<double>(outCount) + reach;) {
    const double source = at * fromOutput;
    while (k + 1 < marks.size() && std::abs(static_cast<double>(marks[k + 1].position) - source) <=
                                       std::abs(static_cast<double>(marks[k].position) - source)) {
      ++k;
    }
    const PitchMark& mark = marks[k];
    // Grains start on whole output samples: without a formant change every grain sample is then an
    // input sample, and the interpolator never dulls the highs of hiss and sibilants.
    const double place = std::round(at);
    // A grain spans two input periods squeezed by the formant factor, but no more than two
    // output periods (unvoiced grains are spaced by their own half length): with the pitch raised
    // each grain then ends where its neighbour peaks, so neighbours do not smear each other's
    // excitation, and hiss never overlaps three deep.
    const double half = mark.period / std::max(formant, mark.voiced ? pitch : 1.0);
    double centre = static_cast<double>(mark.position);
    if (!mark.voiced) {
      const double carried = lastCentre + (place - lastPlace) * formant;
      centre =
          lastUnvoiced && std::abs(carried - source) <= 0.5 * half ? carried : std::round(source);
    }
    lastUnvoiced = !mark.voiced;
    lastPlace = place;
    lastCentre = centre;

    const double toTable = kHannSteps / half;
    const auto lo =
        std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(std::ceil(place - half)));
    const auto hi = std::min<std::ptrdiff_t>(outCount - 1,
                                             static_cast<std::ptrdiff_t>(std::floor(place + half)));
    for (std::ptrdiff_t j = lo; j <= hi; ++j) {
      const double offset = static_cast<double>(j) - place;
      const double v = std::min(std::abs(offset) * toTable, static_cast<double>(kHannSteps));
      const auto index = static_cast<int>(v);
      const float frac = static_cast<float>(v - index);
      const float w = hann[index] + frac * (hann[index + 1] - hann[index]);
      out[j] += w * sampleAt(input, centre + offset * formant);
      weight[j] += w;
    }
    at += mark.voiced ? mark.period / pitch : half;
  }

  double outEnergy = 0.0;
  float outPeak = 0.0f;
  for (std::ptrdiff_t j = 0; j < outCount; ++j) {
    out[j] /= std::max(weight[j], kWindowSumFloor);
    outEnergy += static_cast<double>(out[j]) * out[j];
    outPeak = std::max(outPeak, std::abs(out[j]));
  }

  // Dividing by the window sum keeps the level steady along the clip, but where grains overlap
  // without being in phase (raised pitch, moved envelope, noise) their average is quieter than
  // either grain. One gain for the whole clip restores the input's RMS, within +-6 dB and
  // without pushing peaks past full scale.
  double inEnergy = 0.0;
  for (const float s : input) inEnergy += static_cast<double>(s) * s;
  if (outEnergy > 0.0 && inEnergy > 0.0) {
    const double ratio =
        std::sqrt(inEnergy / static_cast<double>(n) / (outEnergy / static_cast<double>(outCount)));
    const auto gain = static_cast<float>(
        std::min(std::clamp(ratio, kMinLevelGain, kMaxLevelGain), 1.0 / outPeak));
    for (float& s : out) s *= gain;
  }
  return out;
}

}  // namespace voxpile
