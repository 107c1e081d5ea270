/*
 * Decodes PCM into floats and measures them in frequency and in time. The spectral measures,
 * spectrumShares and spectrogram, share framePower, which windows one frame and transforms it with
 * fft; the rest work directly on the samples. Nothing is kept between calls. Input that is silent
 * or too short gives a fixed result, such as -200 dB, 0 Hz or a single white column.
 */
#include "support/band_analysis.h"

#include <QColor>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace voxpile::band {
namespace {

// Must be a power of two for fft. At 24 kHz one bin is 24000 / 4096, about 5.86 Hz wide.
constexpr int kFftSize = 4096;

// In-place radix-2 transform without scaling; the size must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Puts the input in bit-reversed order, with j counting from the top bit down: for n = 8, i = 1,
  // 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins neighbouring transforms of len / 2 into one of len, with w turning by one step
  // per bin.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Power per bin of one Hann-windowed frame starting at `from`.
std::vector<double> framePower(std::span<const float> samples, qsizetype from, int size) {
  std::vector<std::complex<double>> frame(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size);
    frame[static_cast<std::size_t>(i)] = double(samples[static_cast<std::size_t>(from + i)]) * w;
  }
  fft(frame);
  // The input is real, so the upper half of the spectrum mirrors the lower and is left out.
  std::vector<double> power(static_cast<std::size_t>(size / 2));
  for (std::size_t k = 0; k < power.size(); ++k) power[k] = std::norm(frame[k]);
  return power;
}

}  // namespace

std::vector<float> floatsOf(const QByteArray& pcm) {
  // Two bytes make a sample, so an odd last byte is dropped.
  std::vector<float> out(static_cast<std::size_t>(pcm.size() / 2));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = float(qFromLittleEndian<qint16>(pcm.constData() + 2 * i)) / 32768.0f;
  }
  return out;
}

SpectrumShares spectrumShares(std::span<const float> samples, int rate,
                              const std::vector<std::pair<qsizetype, qsizetype>>& excluded) {
  double below = 0.0;
  double passband = 0.0;
  double above = 0.0;
  const auto n = static_cast<qsizetype>(samples.size());
  // Frames overlap by half because the window fades their edges. A tail shorter than a frame is
  // not measured.
  for (qsizetype from = 0; from + kFftSize <= n; from += kFftSize / 2) {
    // A frame that overlaps an excluded range by even one sample is skipped whole.
    const bool skipped = std::any_of(excluded.begin(), excluded.end(), [&](const auto& range) {
      return from < range.second && from + kFftSize > range.first;
    });
    if (skipped) continue;
    const std::vector<double> power = framePower(samples, from, kFftSize);
    for (std::size_t k = 0; k < power.size(); ++k) {
      // At 24 kHz bin 51 (298.8 Hz) still counts as below and bin 52 (304.7 Hz) as passband.
      const double hz = double(k) * rate / kFftSize;
      (hz < 300.0 ? below : hz <= 2700.0 ? passband : above) += power[k];
    }
  }
  const double total = below + passband + above;
  // With silence, or no frame left to measure, all three shares are zero.
  if (total == 0.0) return {};
  return {below / total, passband / total, above / total};
}

int clampedRuns(std::span<const float> samples, float level) {
  int runs = 0;
  int length = 0;
  for (const float s : samples) {
    if (std::abs(s) >= level) {
      // Counting at exactly two makes a run count once however long it grows.
      if (++length == 2) ++runs;
    } else {
      length = 0;
    }
  }
  return runs;
}

double largestStep(std::span<const float> samples, qsizetype from, qsizetype to) {
  // Each step looks back one sample, so the step from `from` - 1 into `from` is included.
  from = std::max<qsizetype>(from, 1);
  to = std::min<qsizetype>(to, static_cast<qsizetype>(samples.size()));
  double step = 0.0;
  for (qsizetype i = from; i < to; ++i) {
    step = std::max(step, double(std::abs(samples[std::size_t(i)] - samples[std::size_t(i - 1)])));
  }
  return step;
}

double activeLevelDb(std::span<const float> samples, int rate) {
  const std::size_t frame = static_cast<std::size_t>(rate / 100);
  std::vector<double> energies;
  for (std::size_t from = 0; from + frame <= samples.size(); from += frame) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + frame; ++i) sum += double(samples[i]) * samples[i];
    energies.push_back(sum / double(frame));
  }
  if (energies.empty()) return -200.0;
  const double loudest = *std::max_element(energies.begin(), energies.end());
  double sum = 0.0;
  int count = 0;
  for (const double e : energies) {
    // A thousandth of the energy is 30 dB down, so pauses do not lower the average.
    if (e >= loudest * 1e-3) {
      sum += e;
      ++count;
    }
  }
  return sum <= 0.0 ? -200.0 : 10.0 * std::log10(sum / count);
}

double medianPitchHz(std::span<const float> samples, int rate) {
  const int frame = rate * 30 / 1000;
  // The lags limit the pitch to 60 to 400 Hz: 60 to 400 samples at 24 kHz.
  const int minLag = rate / 400;
  const int maxLag = rate / 60;
  std::vector<double> pitches;
  // The comparison reads up to maxLag samples beyond the frame, so these must exist too.
  for (std::size_t from = 0; from + std::size_t(frame + maxLag) <= samples.size();
       from += std::size_t(frame / 2)) {
    const float* x = samples.data() + from;
    double energy = 0.0;
    for (int i = 0; i < frame; ++i) energy += double(x[i]) * x[i];
    // Skips frames whose mean square is under 1e-5, which is -50 dB.
    if (energy < 1e-5 * frame) continue;
    double best = 0.0;
    int bestLag = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
      double c = 0.0;
      double e2 = 0.0;
      for (int i = 0; i < frame; ++i) {
        c += double(x[i]) * x[i + lag];
        e2 += double(x[i + lag]) * x[i + lag];
      }
      const double r = c / std::sqrt(energy * e2 + 1e-12);
      // Of equal peaks the shortest lag is kept, which favours the fundamental over its multiples.
      if (r > best) {
        best = r;
        bestLag = lag;
      }
    }
    if (best > 0.8) pitches.push_back(double(rate) / bestLag);
  }
  if (pitches.empty()) return 0.0;
  // Only the middle element needs its sorted place; with an even count this is the upper of the
  // two middle ones.
  std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
  return pitches[pitches.size() / 2];
}

QImage spectrogram(std::span<const float> samples, int rate, int msPerColumn) {
  constexpr int kSize = 1024;
  // Up to a quarter of the rate (6 kHz at 24 kHz): the voice band and well beyond it.
  constexpr int kRows = kSize / 4;
  // The hop is a divisor below and must not come out as zero. At 24 kHz and 20 ms it is 480
  // samples, so one second gives (24000 - 1024) / 480 = 47 columns.
  const qsizetype hop = rate * msPerColumn / 1000;
  const auto columns = static_cast<int>(
      std::max<qsizetype>(0, (static_cast<qsizetype>(samples.size()) - kSize) / hop));
  QImage image(std::max(columns, 1), kRows, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  for (int c = 0; c < columns; ++c) {
    const std::vector<double> power = framePower(samples, c * hop, kSize);
    for (int k = 0; k < kRows; ++k) {
      const double db = 10.0 * std::log10(power[std::size_t(k)] + 1e-12);
      // -100 dB white, 0 dB black.
      const int shade = std::clamp(static_cast<int>(255.0 * (-db / 100.0)), 0, 255);
      // Image rows count from the top, so the row is flipped to put low frequencies at the bottom.
      image.setPixel(c, kRows - 1 - k, qRgb(shade, shade, shade));
    }
  }
  return image;
}

}  // namespace voxpile::band
