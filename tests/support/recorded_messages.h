// The operator's recorded messages in tests: tones nothing in the voice assets sounds like, kept
// in the standard voice keyer folder (under the test's own data folder) as the Options card's
// dialog keeps them.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <cmath>
#include <optional>

#include "audio/voice_keyer_store.h"

namespace voxpile {

// A steady tone of `ms` milliseconds as a recording (24 kHz mono 16-bit), so a heard clip shows
// where it came from.
inline QByteArray tone(double hz, int ms) {
  QByteArray pcm;
  for (int i = 0; i < 24 * ms; ++i) {
    const auto sample = qint16(6000 * std::sin(2 * M_PI * hz * i / 24000.0));
    pcm.append(reinterpret_cast<const char*>(&sample), 2);
  }
  return pcm;
}

// Keeps `pcm` as the recording of `message` for `callsign`; the error text, or none.
inline std::optional<QString> recordMessage(const QString& callsign, KeyerMessage message,
                                            const QByteArray& pcm) {
  return VoiceKeyerStore::standard().saveSync(callsign, message, pcm);
}

// Deletes every recording of the standard folder.
inline void forgetRecordings() { QDir(VoiceKeyerStore::standard().root()).removeRecursively(); }

}  // namespace voxpile
