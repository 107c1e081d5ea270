// What the audio player needs from a sound engine: playable clips and a looping noise bed.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

#include "audio/mixer_shaping.h"

namespace voxpile {

class ListenRecorder;

// One clip handed to the engine, not yet started.
class AudioSegment : public QObject {
  Q_OBJECT

 public:
  ~AudioSegment() override = default;

  // Plays the clip once at full volume. Throws when the engine refuses.
  virtual void start() = 0;
  // Stops the voice; completes at once when it was never started.
  virtual QCoro::Task<void> stop() = 0;
  // Frees the clip in the engine; ends its voice too.
  virtual QCoro::Task<void> dispose() = 0;
  // The engine gave the clip a playing voice.
  virtual bool hasVoice() const = 0;

 signals:
  // Every voice of the clip has ended (after its last sample), delivered on the event loop.
  void finished();
};

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // Throws when the engine cannot take the clip. `bus`: the operator's own transmission is played
  // directly, what comes from the band through the receiver.
  virtual std::unique_ptr<AudioSegment> createSegment(const QByteArray& pcm, MixerBus bus) = 0;
  virtual bool isInitialized() const = 0;
  // Loops the clip as the noise bed at `volume`; true when it plays.
  virtual QCoro::Task<bool> startNoiseBed(QByteArray pcm, double volume) = 0;
  // Stops and frees the bed.
  virtual QCoro::Task<void> stopNoiseBed() = 0;
  // Fades the playing bed to `volume` over `durationMs`.
  virtual void fadeNoiseBedVolume(qint64 durationMs, double volume) = 0;
  // How the engine shapes what it plays (the receiver, faded edges); none: the plain sum. The
  // bed always plays through the receiver.
  virtual void setShaping(std::optional<MixerShaping> shaping) = 0;
  // What keeps the engine's sound for hearing it again; none when the engine keeps nothing.
  virtual ListenRecorder* listenRecorder() { return nullptr; }
};

}  // namespace voxpile
