// How the record of what a session's mixer played is kept as text in the event log: the mixer's
// recorded states and the clips it was given, in a compact binary form, compressed and in
// base64. Decoding checks what it reads and throws MixerRecordingError on anything malformed.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

#include "audio/mixer_pass.h"

namespace voxpile {

class MixerRecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// States in frame order. A state's receiver filter is kept only where it is set.
QString encodeMixerStates(const std::vector<MixerSnapshot>& states);
std::vector<MixerSnapshot> decodeMixerStates(const QString& text);

// A clip (PCM 16-bit mono at 24 kHz), losslessly compressed (FLAC) behind its sample count.
QString encodeClip(const QByteArray& pcm);
QByteArray decodeClip(const QString& text);

}  // namespace voxpile
