// Our software mixer: clips (PCM, 24 kHz mono 16-bit) played by voices that are summed into float
// frames on request. The audio device pulls it from its own thread; tests call render() directly
// and check the samples.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

#include "audio/mixer_pass.h"
#include "audio/mixer_shaping.h"

namespace voxpile {

// Handles are never reused within one mixer; 0 means "none".
using MixerSoundHandle = quint32;
using MixerVoiceHandle = quint32;

class Mixer : public QObject {
  Q_OBJECT

 public:
  // Voices that can play at once; play() gives no voice beyond this.
  static constexpr int kMaxVoices = kMixerMaxVoices;

  explicit Mixer(QObject* parent = nullptr);
  ~Mixer() override;

  // Control calls are made on the event loop thread.

  // Keeps a copy of the clip (a trailing odd byte is ignored).
  MixerSoundHandle createSound(const QByteArray& pcm);
  // Ends the sound's voices (no soundEnded for them) and forgets the sound. With shaping its
  // playing voices fade out first; the data is kept until they have.
  void freeSound(MixerSoundHandle sound);
  // A new voice of the sound at `volume` (1 = as recorded), once or looping; 0 when the sound is
  // unknown or every voice is busy.
  MixerVoiceHandle play(MixerSoundHandle sound, double volume, bool looping,
                        MixerBus bus = MixerBus::Direct);
  // Ends the voice; ignored for a voice that has already ended. With shaping it fades out first:
  // it is no longer active at once, and its sound is announced as ended once the fade is over.
  void stopVoice(MixerVoiceHandle voice);
  // From the next render on: the receiver bus filtered, voices faded at their edges and the
  // output softly limited; none: the plain sum.
  void setShaping(std::optional<MixerShaping> shaping);
  // Moves the voice's volume linearly to `target` over `durationMs` (at once when <= 0).
  void fadeVolume(MixerVoiceHandle voice, double target, qint64 durationMs);
  bool isVoiceActive(MixerVoiceHandle voice) const;
  int activeVoiceCount(MixerSoundHandle sound) const;
  // The voice's volume now, with its fade applied so far; 0 for an ended voice.
  double voiceVolume(MixerVoiceHandle voice) const;
  // How many frames at `sampleRate` a render needs until the first playing voice that does not
  // loop has rendered its last sample, or the stream its last frame; -1 when no such voice or
  // stream plays. An output that renders on the event loop uses it to be there when the voice
  // ends.
  qint64 framesUntilNextEnd(int sampleRate) const;

  // Sums every playing voice into `frames` frames of interleaved floats (full scale +-1) at
  // `sampleRate` with `channels` (1, or 2 with the same signal on both). Clips are resampled from
  // 24 kHz. Callable from the audio thread: it takes a short lock before and after mixing and
  // never allocates. One render at a time.
  void render(float* out, int frames, int channels = 1, int sampleRate = 24000);
  // Frames rendered since the mixer was made.
  qint64 renderedFrames() const;

  // Recording what is heard, so that any stretch of it can be rendered again offline to the
  // sample (MixerReplay). While on, every render that starts after a change to what is heard (a
  // voice started, stopped, faded or freed, the shaping changed), and the first render after the
  // start, notes the mixer's whole state at its first frame. The audio thread writes the states
  // into a ring made at the first start (`capacity` states) and never allocates for them.
  void startRecording(int capacity = 256);
  void stopRecording();
  // The states noted since the last take, oldest first. `lost` tells whether the ring was full
  // at some render since then, so that a state is missing.
  std::vector<MixerSnapshot> takeRecorded(bool* lost = nullptr);

  // Plays `frames` (mono, at the output's rate, full scale +-1) as they are on every channel,
  // over everything else and past the shaping: a stretch rendered offline is heard exactly as it
  // was rendered. Replaces a stream that plays; returns the stream's id.
  quint64 playStream(std::vector<float> frames);
  // Ends the stream at once (no streamEnded for it).
  void stopStream();
  bool isStreamPlaying() const;
  // Frames of the stream rendered so far.
  qint64 streamPosition() const;

 signals:
  // Emitted on the event loop just before play, stopVoice, fadeVolume or freeSound changes what
  // is heard, so an output that renders on the event loop can first render what is due until now.
  void aboutToChange();
  // Every voice of the sound has ended (played out or stopped), delivered on the event loop.
  void soundEnded(MixerSoundHandle sound);
  // The stream has been rendered to its end, delivered on the event loop.
  void streamEnded(quint64 stream);

 private:
  struct State;

  // Runs on the event loop when the audio side has news: voices that played out, sound data that
  // no render can still be reading.
  void processAudioNews();
  // Audio thread: puts the state this render starts from into the recording ring.
  void recordState(int sampleRate);

  std::unique_ptr<State> d_;
};

}  // namespace voxpile
