#include "audio/voice_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <vector>

namespace voxpile {
namespace {

constexpr int kRate = 24000;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Formants of the synthetic vowel: frequency and bandwidth in Hz.
constexpr double kFormants[][2] = {{600.0, 80.0}, {1400.0, 100.0}, {2600.0, 150.0}};

// A vowel-like clip: a glottal-pulse train (Rosenberg pulse, differentiated for the lip
// radiation) at `f0` Hz, gliding linearly to `f0End`, through a cascade of formant resonators.
// `lead` and `tail` seconds of silence surround `seconds` of voice, which fades in and out over
// 20 ms. Peak level 0.5.
std::vector<float> vowel(double f0, double seconds, double lead = 0.05, double tail = 0.05,
                         double f0End = 0.0) {
  if (f0End <= 0.0) f0End = f0;
  const auto leadCount = static_cast<int>(lead * kRate);
  const auto voiceCount = static_cast<int>(seconds * kRate);
  const auto count = leadCount + voiceCount + static_cast<int>(tail * kRate);
  std::vector<double> source(count, 0.0);
  double phase = 0.0;
  double previous = 0.0;
  const int ramp = kRate / 50;
  for (int i = 0; i < voiceCount; ++i) {
    const double progress = static_cast<double>(i) / voiceCount;
    phase += (f0 + (f0End - f0) * progress) / kRate;
    phase -= std::floor(phase);
    double flow = 0.0;
    if (phase < 0.4) {
      flow = 0.5 * (1.0 - std::cos(std::numbers::pi * phase / 0.4));
    } else if (phase < 0.56) {
      flow = std::cos(0.5 * std::numbers::pi * (phase - 0.4) / 0.16);
    }
    const double fade = std::min(
        {1.0, static_cast<double>(i) / ramp, static_cast<double>(voiceCount - 1 - i) / ramp});
    source[leadCount + i] = (flow - previous) * fade;
    previous = flow;
  }
  for (const auto& formant : kFormants) {
    const double r = std::exp(-std::numbers::pi * formant[1] / kRate);
    const double a1 = 2.0 * r * std::cos(kTwoPi * formant[0] / kRate);
    const double a2 = -r * r;
    double y1 = 0.0;
    double y2 = 0.0;
    for (double& s : source) {
      const double y = (1.0 - r) * s + a1 * y1 + a2 * y2;
      y2 = y1;
      y1 = y;
      s = y;
    }
  }
  double peak = 0.0;
  for (const double s : source) peak = std::max(peak, std::abs(s));
  std::vector<float> clip(count);
  for (int i = 0; i < count; ++i) clip[i] = static_cast<float>(0.5 * source[i] / peak);
  return clip;
}

// Hiss like a sibilant, noise band-limited to roughly 1.5-5 kHz, of RMS about 0.1, from a fixed
// linear congruential sequence.
std::vector<float> hiss(int count) {
  std::vector<float> clip(count);
  std::uint32_t state = 12345;
  double low = 0.0;
  double smooth1 = 0.0;
  double smooth2 = 0.0;
  for (float& s : clip) {
    state = state * 1664525u + 1013904223u;
    const double white = static_cast<double>(state >> 8) / (1 << 24) - 0.5;
    low += 0.3 * (white - low);
    smooth1 += 0.6 * (white - low - smooth1);
    smooth2 += 0.6 * (smooth1 - smooth2);
    s = static_cast<float>(1.2 * smooth2);
  }
  return clip;
}

std::vector<float> slice(const std::vector<float>& x, double from, double to) {
  const auto a = static_cast<std::ptrdiff_t>(from * static_cast<double>(x.size()));
  const auto b = static_cast<std::ptrdiff_t>(to * static_cast<double>(x.size()));
  return {x.begin() + a, x.begin() + b};
}

double rms(const std::vector<float>& x) {
  double sum = 0.0;
  for (const float s : x) sum += static_cast<double>(s) * s;
  return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

double largestStep(const std::vector<float>& x) {
  double step = 0.0;
  for (std::size_t i = 1; i < x.size(); ++i)
    step = std::max<double>(step, std::abs(x[i] - x[i - 1]));
  return step;
}

// Fundamental frequency from the normalised autocorrelation: the shortest lag (60-400 Hz) whose
// peak is within 10 % of the best, refined by a parabola through its neighbours.
double fundamental(const std::vector<float>& x) {
  const int minLag = kRate / 400;
  const int maxLag = kRate / 60;
  const int window = static_cast<int>(x.size()) - maxLag - 1;
  std::vector<double> r(maxLag + 2, 0.0);
  for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (int i = 0; i < window; ++i) {
      xy += static_cast<double>(x[i]) * x[i + lag];
      xx += static_cast<double>(x[i]) * x[i];
      yy += static_cast<double>(x[i + lag]) * x[i + lag];
    }
    r[lag] = xy / std::sqrt(xx * yy + 1e-30);
  }
  int best = minLag;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    if (r[lag] > r[best]) best = lag;
  }
  for (int lag = minLag; lag < best; ++lag) {
    if (r[lag] > 0.9 * r[best] && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      best = lag;
      break;
    }
  }
  const double curvature = r[best - 1] - 2.0 * r[best] + r[best + 1];
  const double offset = curvature < 0.0 ? 0.5 * (r[best - 1] - r[best + 1]) / curvature : 0.0;
  return kRate / (best + offset);
}

// First formant: the peak of a 16-pole LPC envelope (autocorrelation method, Hann window,
// Levinson-Durbin) between 300 and 1000 Hz.
double firstFormant(const std::vector<float>& x) {
  constexpr int kOrder = 16;
  const auto n = x.size();
  std::vector<double> w(n);
  for (std::size_t i = 0; i < n; ++i) {
    w[i] = x[i] * (0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / (n - 1)));
  }
  double r[kOrder + 1];
  for (int lag = 0; lag <= kOrder; ++lag) {
    r[lag] = 0.0;
    for (std::size_t i = lag; i < n; ++i) r[lag] += w[i] * w[i - lag];
  }
  r[0] *= 1.0 + 1e-9;
  double a[kOrder + 1] = {1.0};
  double error = r[0];
  for (int m = 1; m <= kOrder; ++m) {
    double acc = r[m];
    for (int j = 1; j < m; ++j) acc += a[j] * r[m - j];
    const double k = -acc / error;
    double next[kOrder + 1];
    std::copy(a, a + kOrder + 1, next);
    for (int j = 1; j < m; ++j) next[j] = a[j] + k * a[m - j];
    next[m] = k;
    std::copy(next, next + kOrder + 1, a);
    error *= 1.0 - k * k;
  }
  double bestFrequency = 0.0;
  double bestGain = 0.0;
  for (double f = 300.0; f <= 1000.0; f += 1.0) {
    double re = 0.0, im = 0.0;
    for (int j = 0; j <= kOrder; ++j) {
      re += a[j] * std::cos(kTwoPi * f * j / kRate);
      im -= a[j] * std::sin(kTwoPi * f * j / kRate);
    }
    const double gain = 1.0 / (re * re + im * im);
    if (gain > bestGain) {
      bestGain = gain;
      bestFrequency = f;
    }
  }
  return bestFrequency;
}

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

struct ShapeCase {
  double f0;
  VoiceShape shape;
};

std::ostream& operator<<(std::ostream& os, const ShapeCase& c) {
  return os << "f0 " << c.f0 << " Hz, pitch " << c.shape.pitchScale << ", formant "
            << c.shape.formantScale << ", time " << c.shape.timeScale;
}

// Pitch-only, formant-only, time-only and mixed shapes over the corners of the ranges, on a low
// and a high voice.
const ShapeCase kShapes[] = {
    {120.0, {1.15, 1.0, 1.0}}, {120.0, {1.4, 1.0, 1.0}},   {120.0, {0.7, 1.0, 1.0}},
    {120.0, {1.0, 1.2, 1.0}},  {120.0, {1.0, 0.85, 1.0}},  {120.0, {1.0, 1.0, 0.75}},
    {120.0, {1.0, 1.0, 1.25}}, {120.0, {1.15, 0.92, 0.9}}, {120.0, {0.8, 1.15, 1.2}},
    {120.0, {1.3, 0.88, 0.8}}, {120.0, {0.7, 1.2, 0.75}},  {120.0, {1.4, 0.85, 1.25}},
    {90.0, {1.2, 1.0, 0.9}},   {90.0, {0.75, 0.9, 1.1}},   {210.0, {1.25, 1.0, 1.0}},
    {210.0, {0.8, 1.1, 0.85}}, {210.0, {1.0, 0.9, 1.2}},
};

TEST(VoiceTransformShape, LengthFollowsTheTimeScale) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(::testing::PrintToString(c));
    const std::vector<float> in = vowel(c.f0, 0.5);
    const auto out = transformVoice(in, c.shape);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(std::llround(in.size() * c.shape.timeScale)));
  }
}

TEST(VoiceTransformShape, FundamentalFollowsThePitchScaleOnly) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(::testing::PrintToString(c));
    const std::vector<float> in = vowel(c.f0, 1.0);
    const auto out = transformVoice(in, c.shape);
    const double measured = fundamental(slice(out, 0.3, 0.7));
    const bool timeOnly = c.shape.pitchScale == 1.0 && c.shape.formantScale == 1.0;
    const double expected = fundamental(slice(in, 0.3, 0.7)) * c.shape.pitchScale;
    EXPECT_NEAR(measured / expected, 1.0, timeOnly ? 0.02 : 0.03) << "measured " << measured;
  }
}

// The 210 Hz voice is left out: its harmonics sample the envelope too sparsely for any envelope
// estimate to place the first formant within a few per cent.
TEST(VoiceTransformShape, FirstFormantFollowsTheFormantScaleOnly) {
  for (const ShapeCase& c : kShapes) {
    if (c.f0 > 150.0) continue;
    SCOPED_TRACE(::testing::PrintToString(c));
    const std::vector<float> in = vowel(c.f0, 1.0);
    const auto out = transformVoice(in, c.shape);
    const double expected = firstFormant(slice(in, 0.2, 0.8)) * c.shape.formantScale;
    const double measured = firstFormant(slice(out, 0.2, 0.8));
    EXPECT_NEAR(measured / expected, 1.0, 0.06) << "measured " << measured;
  }
}

// A vowel followed by hiss: each part keeps its level, so neither the voiced nor the unvoiced
// grains come out quieter than the other.
TEST(VoiceTransformShape, VoicedAndUnvoicedPartsKeepTheirLevel) {
  const std::vector<float> noise = hiss(kRate / 2);
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(::testing::PrintToString(c));
    std::vector<float> in = vowel(c.f0, 0.5, 0.05, 0.0);
    const double split = static_cast<double>(in.size());
    in.insert(in.end(), noise.begin(), noise.end());
    const double end = static_cast<double>(in.size());
    const auto out = transformVoice(in, c.shape);
    const auto levelChange = [&](double from, double to) {
      return decibels(rms(slice(out, from / end, to / end)) / rms(slice(in, from / end, to / end)));
    };
    EXPECT_NEAR(levelChange(0.1 * kRate, split - 0.05 * kRate), 0.0, 1.5) << "vowel";
    EXPECT_NEAR(levelChange(split + 0.05 * kRate, end - 0.02 * kRate), 0.0, 1.5) << "hiss";
  }
}

// A smooth voiced clip: the first six harmonics of `f0` (falling as 1/h) between 50 ms silences
// with 20 ms fades. Its largest step between samples is small next to its amplitude, so a
// discontinuity at a grain join stands out. Peak level about 0.5.
std::vector<float> smoothVowel(double f0, double seconds) {
  const auto lead = kRate / 20;
  const auto voiceCount = static_cast<int>(seconds * kRate);
  std::vector<float> clip(2 * lead + voiceCount, 0.0f);
  const int ramp = kRate / 50;
  for (int i = 0; i < voiceCount; ++i) {
    double v = 0.0;
    for (int h = 1; h <= 6; ++h) v += std::sin(kTwoPi * h * f0 * i / kRate) / h;
    const double fade = std::min(
        {1.0, static_cast<double>(i) / ramp, static_cast<double>(voiceCount - 1 - i) / ramp});
    clip[lead + i] = static_cast<float>(0.3 * v * fade);
  }
  return clip;
}

// Grain joins must not add steps: the output is no more jagged than the input, apart from the
// steepening that squeezing the waveform by the formant factor brings, and a clip that starts and
// ends in silence still does.
TEST(VoiceTransformShape, OutputIsFreeOfClicks) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(::testing::PrintToString(c));
    for (const std::vector<float>& in : {vowel(c.f0, 1.0), smoothVowel(c.f0, 1.0)}) {
      const auto out = transformVoice(in, c.shape);
      const double steepening = std::max(1.0, c.shape.formantScale);
      EXPECT_LE(largestStep(out), 1.5 * steepening * largestStep(in) + 1e-3);
      EXPECT_LT(std::abs(out.front()), 1e-4);
      EXPECT_LT(std::abs(out.back()), 1e-4);
    }
  }
}

// Voiced onset and offset land where the time scale puts them, within 10 ms.
TEST(VoiceTransformShape, SpeechKeepsItsPlaceOnTheStretchedTimeAxis) {
  const std::vector<float> in = vowel(120.0, 0.6, 0.2, 0.3);
  for (const double time : {0.75, 0.9, 1.1, 1.25}) {
    SCOPED_TRACE(time);
    const auto out = transformVoice(in, {1.2, 0.9, time});
    const auto loud = [](float s) { return std::abs(s) > 0.05f; };
    const auto onset = std::find_if(out.begin(), out.end(), loud) - out.begin();
    const auto offset = out.rend() - std::find_if(out.rbegin(), out.rend(), loud);
    const auto inOnset = std::find_if(in.begin(), in.end(), loud) - in.begin();
    const auto inOffset = in.rend() - std::find_if(in.rbegin(), in.rend(), loud);
    EXPECT_NEAR(onset, inOnset * time, kRate / 100);
    EXPECT_NEAR(offset, inOffset * time, kRate / 100);
  }
}

// A pitch glide is followed through the clip: at each point of the output the fundamental is the
// input's at the matching time, scaled.
TEST(VoiceTransformShape, GlidingPitchIsTrackedAlongTheClip) {
  const std::vector<float> in = vowel(100.0, 1.5, 0.05, 0.05, 180.0);
  const VoiceShape shape{1.2, 0.95, 0.8};
  const auto out = transformVoice(in, shape);
  for (const double at : {0.2, 0.5, 0.8}) {
    SCOPED_TRACE(at);
    const double expected = fundamental(slice(in, at - 0.03, at + 0.03)) * shape.pitchScale;
    EXPECT_NEAR(fundamental(slice(out, at - 0.03, at + 0.03)) / expected, 1.0, 0.03);
  }
}

// Hiss has no pitch to move: a pitch-only shape cuts it into grains and puts them back in place,
// also after a vowel has left the grains off the sample grid, so the hiss comes back as the same
// samples (up to the clip's level correction) rather than a dulled or rippling copy.
TEST(VoiceTransformShape, PitchOnlyShapeLeavesHissUntouched) {
  std::vector<float> in = vowel(120.0, 0.3, 0.05, 0.0);
  const std::size_t from = in.size() + kRate / 50;
  const std::vector<float> noise = hiss(kRate / 2);
  in.insert(in.end(), noise.begin(), noise.end());
  const auto out = transformVoice(in, {1.3, 1.0, 1.0});
  ASSERT_EQ(out.size(), in.size());
  double cross = 0.0;
  double power = 0.0;
  for (std::size_t i = from; i < in.size(); ++i) {
    cross += static_cast<double>(out[i]) * in[i];
    power += static_cast<double>(in[i]) * in[i];
  }
  const double gain = cross / power;
  double residual = 0.0;
  for (std::size_t i = from; i < in.size(); ++i) {
    residual += std::pow(out[i] - gain * in[i], 2);
  }
  EXPECT_LT(std::sqrt(residual / power), 1e-4);
}

TEST(VoiceTransformEdges, IdentityShapeReturnsTheInputExactly) {
  const std::vector<float> in = vowel(120.0, 0.2);
  EXPECT_EQ(transformVoice(in, VoiceShape{}), in);
}

TEST(VoiceTransformEdges, EmptyInputGivesEmptyOutput) {
  EXPECT_TRUE(transformVoice({}, {1.2, 0.9, 1.1}).empty());
}

// Shorter than one grain, a single sample, and a length that rounds to nothing.
TEST(VoiceTransformEdges, TinyInputsGiveFiniteOutputsOfTheRightLength) {
  const std::vector<float> in = slice(vowel(120.0, 0.01, 0.0, 0.0), 0.0, 1.0);
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{57}, in.size()}) {
    SCOPED_TRACE(count);
    const std::vector<float> part(in.begin(), in.begin() + count);
    for (const VoiceShape& shape : {VoiceShape{1.4, 0.85, 1.25}, VoiceShape{0.7, 1.2, 0.75}}) {
      const auto out = transformVoice(part, shape);
      ASSERT_EQ(out.size(), static_cast<std::size_t>(std::llround(count * shape.timeScale)));
      for (const float s : out) EXPECT_LE(std::abs(s), 1.0f);
    }
  }
}

TEST(VoiceTransformEdges, SilenceStaysSilent) {
  const std::vector<float> in(kRate / 2, 0.0f);
  const auto out = transformVoice(in, {1.3, 0.9, 1.2});
  ASSERT_EQ(out.size(), static_cast<std::size_t>(kRate * 0.6));
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
  EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0.0f);
}

// Out-of-range and non-numeric shape values are held to the supported ranges instead of
// stretching the clip without bound.
TEST(VoiceTransformEdges, ShapeValuesAreClampedToTheirRanges) {
  const std::vector<float> in = vowel(120.0, 0.3);
  EXPECT_EQ(transformVoice(in, {9.0, 0.1, 5.0}), transformVoice(in, {1.4, 0.85, 1.25}));
  EXPECT_EQ(transformVoice(in, {NAN, 1.0, -1.0}), transformVoice(in, {0.7, 1.0, 0.75}));
}

TEST(VoiceTransformEdges, SameInputAndShapeGiveIdenticalSamples) {
  std::vector<float> in = vowel(140.0, 0.5);
  const std::vector<float> noise = hiss(static_cast<int>(in.size()));
  for (std::size_t i = 0; i < in.size(); ++i) in[i] += 0.2f * noise[i];
  const VoiceShape shape{1.15, 0.92, 0.9};
  EXPECT_EQ(transformVoice(in, shape), transformVoice(in, shape));
}

}  // namespace
}  // namespace voxpile
