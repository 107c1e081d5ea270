// Measures of a rendered session's sound, for the band sound test and the band check tool: where
// its energy lies in frequency, steps and clamped runs, levels, pitch, and a spectrogram to look at.
#pragma once

#include <QByteArray>
#include <QImage>
#include <span>
#include <utility>
#include <vector>

namespace voxpile::band {

// Samples of a PCM clip (16-bit mono) at full scale +-1.
std::vector<float> floatsOf(const QByteArray& pcm);

// Shares of the energy below 300 Hz, from 300 to 2700 Hz and above 2700 Hz, over the samples
// outside `excluded` (index ranges [first, last)); they add up to one.
struct SpectrumShares {
  double below = 0.0;
  double passband = 0.0;
  double above = 0.0;
};
SpectrumShares spectrumShares(std::span<const float> samples, int rate,
                              const std::vector<std::pair<qsizetype, qsizetype>>& excluded = {});

// Runs of two or more neighbouring samples at or beyond `level` of full scale: clipping.
int clampedRuns(std::span<const float> samples, float level = 0.999f);
// The largest sample-to-sample step within [from, to).
double largestStep(std::span<const float> samples, qsizetype from, qsizetype to);
// The active level in dB of full scale: the RMS of the 10 ms frames within 30 dB of the loudest.
double activeLevelDb(std::span<const float> samples, int rate);
// The median fundamental of the voiced 30 ms frames, from their normalised autocorrelation; 0
// when none is voiced.
double medianPitchHz(std::span<const float> samples, int rate);
// Time across, 0 to rate / 4 upwards, darker for more energy (log scale).
QImage spectrogram(std::span<const float> samples, int rate, int msPerColumn = 20);

}  // namespace voxpile::band
