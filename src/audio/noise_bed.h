// The looping band-noise bed that plays under a whole training session.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace voxpile {

inline constexpr int kNoiseBedSampleRate = 24000;
// Length of the loop: 8 seconds.
inline constexpr int kNoiseBedLoopSamples = 192000;
// Length of the equal-power crossfade that hides the loop point: 200 ms.
inline constexpr int kNoiseBedCrossfadeSamples = 4800;

// What happens to the crests of loud static crashes: cut flat at full scale, or rounded off by a
// soft limiter so they never clip.
enum class NoiseBedPeaks { Clamp, SoftLimit };

// Shaped hiss with random static crashes (`crashRate` per second on average) and a slow swell,
// levelled to an RMS of 0.12 of full scale. The result is kNoiseBedLoopSamples samples of PCM that
// loop without a seam; the same seed, rate and peaks always give the same bytes.
QByteArray generateNoiseBedPcm(qint64 seed, double crashRate,
                               NoiseBedPeaks peaks = NoiseBedPeaks::Clamp);

}  // namespace voxpile
