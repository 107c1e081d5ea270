/*
 * Both jobs read little-endian 16-bit samples and leave their input untouched. Trimming measures
 * the clip in frames, sets a gate from the loudest one and scans inwards from both ends; levelling
 * measures the clip as a whole and applies one gain to it. Neither keeps state between calls.
 */
#include "audio/keyer_clip.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/wav.h"

namespace voxpile {
namespace {

constexpr qsizetype kFrameSamples = kPcmSampleRate / 50;  // 20 ms
constexpr qsizetype kMarginFrames = 2;
constexpr double kFullScale = 32768.0;
// -50 dBFS
const double kFloorRms = kFullScale * std::pow(10.0, -50.0 / 20.0);
// 35 dB below the loudest frame
const double kBelowLoudest = std::pow(10.0, -35.0 / 20.0);

qint16 sampleAt(const QByteArray& pcm, qsizetype index) {
  return qFromLittleEndian<qint16>(pcm.constData() + index * 2);
}

qsizetype sampleCount(const QByteArray& pcm) { return pcm.size() / 2; }

double rmsOf(const QByteArray& pcm, qsizetype first, qsizetype count) {
  if (count <= 0) return 0.0;
  double sum = 0.0;
  for (qsizetype i = first; i < first + count; ++i) {
    const double value = sampleAt(pcm, i);
    sum += value * value;
  }
  return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

double pcmRms(const QByteArray& pcm) { return rmsOf(pcm, 0, sampleCount(pcm)); }

QByteArray trimSilence(const QByteArray& pcm) {
  const qsizetype samples = sampleCount(pcm);
  const qsizetype frames = (samples + kFrameSamples - 1) / kFrameSamples;
  std::vector<double> energy(static_cast<std::size_t>(frames));
  for (qsizetype f = 0; f < frames; ++f) {
    const qsizetype first = f * kFrameSamples;
    energy[static_cast<std::size_t>(f)] =
        rmsOf(pcm, first, std::min(kFrameSamples, samples - first));
  }
  const double loudest = energy.empty() ? 0.0 : *std::max_element(energy.begin(), energy.end());
  // An empty clip leaves here too, with its loudest at 0, so the scans below have at least one
  // frame to index.
  if (loudest < kFloorRms) return {};
  // A loudest frame of 10000 puts the gate near 178; one of 2000 would put it near 36, so the
  // floor of about 104 holds instead.
  const double gate = std::max(kFloorRms, loudest * kBelowLoudest);
  // Neither scan checks bounds: the loudest frame is at or above the gate and stops both.
  qsizetype firstFrame = 0;
  while (energy[static_cast<std::size_t>(firstFrame)] < gate) ++firstFrame;
  qsizetype lastFrame = frames - 1;
  while (energy[static_cast<std::size_t>(lastFrame)] < gate) --lastFrame;
  const qsizetype from = std::max<qsizetype>(0, firstFrame - kMarginFrames) * kFrameSamples;
  const qsizetype to =
      std::min(samples, (std::min(frames - 1, lastFrame + kMarginFrames) + 1) * kFrameSamples);
  return pcm.sliced(from * 2, (to - from) * 2);
}

QByteArray levelToRms(const QByteArray& pcm, double targetRms) {
  const double rms = pcmRms(pcm);
  // An RMS above zero means some sample is not zero, so the division by the peak below is defined.
  if (rms <= 0.0 || targetRms <= 0.0) return pcm;
  const qsizetype samples = sampleCount(pcm);
  int peak = 0;
  for (qsizetype i = 0; i < samples; ++i) peak = std::max(peak, std::abs(int(sampleAt(pcm, i))));
  // With an RMS of 1000, a peak of 8000 and a target of 6000, the wanted gain of 6 is held to
  // 32767 / 8000, about 4.1.
  const double gain = std::min(targetRms / rms, (kFullScale - 1.0) / peak);
  QByteArray out(pcm.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < samples; ++i) {
    const double scaled = std::round(sampleAt(pcm, i) * gain);
    qToLittleEndian<qint16>(static_cast<qint16>(std::clamp(scaled, -32768.0, 32767.0)),
                            out.data() + i * 2);
  }
  return out;
}

}  // namespace voxpile
