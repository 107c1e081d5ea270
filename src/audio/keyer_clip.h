// Preparing a voice-keyer recording for the air: the silence before and after the words cut away,
// and the level brought to that of the generated message it stands in for.
#pragma once

#include <QByteArray>

namespace voxpile {

// Recordings shorter than this once trimmed held no words.
inline constexpr int kShortestRecordingMs = 250;
// A recording stops by itself after this long.
inline constexpr int kLongestRecordingMs = 10000;

// Root mean square of a 16-bit mono clip, in sample units (0 to 32768); 0 for an empty clip.
double pcmRms(const QByteArray& pcm);

// The clip from the first to the last 20 ms frame whose energy passes the gate, with 40 ms kept
// on either side so that soft word edges stay. The gate is the louder of -50 dBFS and 35 dB below
// the loudest frame, so a quiet room's hiss never opens it; a clip with no frame above -50 dBFS is
// all silence and comes back empty.
QByteArray trimSilence(const QByteArray& pcm);

// The clip scaled so that its RMS is `targetRms`, but never so loud that a sample clips: the gain
// stops where the loudest sample reaches full scale. An empty or silent clip comes back as it is.
QByteArray levelToRms(const QByteArray& pcm, double targetRms);

// Play time of a 24 kHz mono 16-bit clip in milliseconds.
inline qint64 pcmDurationMs(const QByteArray& pcm) { return pcm.size() / 2 * 1000 / 24000; }

}  // namespace voxpile
