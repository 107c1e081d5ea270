// Turning a callsign, an exchange or a phrase into one PCM clip made of recorded voice clips.
//
// The clips live in the asset store under "assets/voice/<accent>/<group>/<file>": one clip per
// letter (groups "ICAO", "Location", "Alphabet"), per digit ("Number"), and per phrase or slash
// ("Common"). A missing clip is logged, replaced from the operator's voice or the ICAO letters
// where that makes sense, and otherwise left out, so a missing recording never stops a session.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "audio/phonic_type.h"
#include "dxcc/dxcc_accent.h"

namespace voxpile {

class SessionRandom;

// Spell a text character by character (callsigns, exchanges, reports).
struct CallsignPayload {
  QString callsign;
  PhonicType phonicType = PhonicType::Standard;
};

// Say one phrase file from the accent's "Common" group, e.g. "CQ.wav".
struct CommonPayload {
  QString fileName;
};

using AudioPayload = std::variant<CallsignPayload, CommonPayload>;

class AudioLoader {
 public:
  AudioLoader() = default;
  explicit AudioLoader(std::shared_ptr<SessionRandom> sessionRandom)
      : sessionRandom_(std::move(sessionRandom)) {}

  // The running session's random streams; mixed spelling draws from its phonic stream so a seeded
  // session says the same words again. Null when no session runs: draws are then unseeded.
  const std::shared_ptr<SessionRandom>& sessionRandom() const { return sessionRandom_; }
  void setSessionRandom(std::shared_ptr<SessionRandom> sessionRandom) {
    sessionRandom_ = std::move(sessionRandom);
  }

  // One PCM clip for `payload` spoken with the voice set `accent` ("Global" is the operator's own
  // voice). Clips of a spelled text are loaded one after another and joined in order; missing
  // clips are silent. Throws WavFormatError when a clip file is malformed.
  QCoro::Task<QByteArray> loadAudio(QString accent, AudioPayload payload);

 private:
  QCoro::Task<QByteArray> spell(QString accent, CallsignPayload payload);
  // The asset path (relative to "assets/voice/") of one user-perceived character of a spelled
  // text. A letter spelled in the mixed style draws its group at random here.
  QString characterPath(const QString& accent, const QString& character, PhonicType phonicType);
  QString phonicGroup(const QString& accent, const QString& character, PhonicType phonicType);

  std::shared_ptr<SessionRandom> sessionRandom_;
};

// "Global" for the operator's own voice, otherwise the accent of the DXCC entity.
QString obtainAssetDir(bool isOwnVoice, int dxccId);

// Where a missing clip at `path` (relative to "assets/voice/") is taken from instead: a calling
// station's phrase, digit or ICAO letter from the operator's voice, a location or alphabet word
// from the same accent's ICAO letter. None for the operator's own clips, unknown groups and paths
// of fewer than three segments; there is never a second fallback.
std::optional<QString> fallbackAssetPath(const QString& path);

// The PCM clip of the WAV asset "assets/voice/" + `path`, with the fallback above; empty when
// neither can be read (logged). A file whose data has an odd size loses its last byte, with a
// warning naming the file. Throws WavFormatError for a malformed file; other errors of the asset
// store than a missing asset pass through.
QCoro::Task<QByteArray> loadAssetsWavPcmData(QString path);

}  // namespace voxpile
