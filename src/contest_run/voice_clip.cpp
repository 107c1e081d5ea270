/*
 * Turns a list of voice pieces into one block of audio, loading phrases by their text and spelling
 * callsigns in the given alphabet. The loader is held by reference and must outlive the task.
 */
#include "contest_run/voice_clip.h"

#include "audio/audio_loader.h"
#include "common/byte_join.h"
#include "settings/app_settings.h"

namespace voxpile {

PhonicType spellingAlphabet(const AppSettings& settings) { return phonicType(settings); }

QCoro::Task<QByteArray> loadVoiceClip(AudioLoader& loader, QList<VoicePiece> pieces,
                                      PhonicType alphabet) {
  QList<QByteArray> clips;
  clips.reserve(pieces.size());
  for (const VoicePiece& piece : pieces) {
    AudioPayload payload = piece.kind == VoicePiece::Kind::Phrase
                               ? AudioPayload(CommonPayload{piece.text})
                               : AudioPayload(CallsignPayload{piece.text, alphabet});
    QCoro::Task<QByteArray> loading = loader.loadAudio(piece.voice, std::move(payload));
    // Waits for each clip before starting the next, which keeps the clips in spoken order.
    clips.append(co_await std::move(loading));
  }
  // A single clip is returned as loaded, without joining.
  if (clips.size() == 1) co_return clips.front();
  QCoro::Task<QByteArray> joining = concatUint8List(std::move(clips));
  QByteArray joined = co_await std::move(joining);
  co_return joined;
}

}  // namespace voxpile
