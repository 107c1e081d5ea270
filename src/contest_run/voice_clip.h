// Building one transmission from recorded voice clips: phrases and spelled texts, loaded in order
// and joined into a single PCM clip.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>

#include "audio/phonic_type.h"

namespace voxpile {

class AppSettings;
class AudioLoader;

// The voice set of the operator's own transmissions.
inline constexpr QStringView kOperatorVoice = u"Global";

// One piece of a transmission in one voice set: a phrase file of the voice's "Common" group
// ("CQ.wav"), or a text spelled character by character.
struct VoicePiece {
  enum class Kind { Phrase, Spelled };
  Kind kind = Kind::Phrase;
  QString voice;
  QString text;

  static VoicePiece phrase(QString voice, QString fileName) {
    return {Kind::Phrase, std::move(voice), std::move(fileName)};
  }
  static VoicePiece spelled(QString voice, QString text) {
    return {Kind::Spelled, std::move(voice), std::move(text)};
  }
};

// The phonetic alphabet the operator chose for spelled texts, read now.
PhonicType spellingAlphabet(const AppSettings& settings);

// The pieces loaded one after another (so random choices of the spelling follow the spoken order)
// and joined in order. `loader` must outlive the task.
QCoro::Task<QByteArray> loadVoiceClip(AudioLoader& loader, QList<VoicePiece> pieces,
                                      PhonicType alphabet);

}  // namespace voxpile
