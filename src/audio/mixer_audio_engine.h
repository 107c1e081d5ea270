// The audio engine of the application: our mixer, played through an audio device.
#pragma once

#include <QCoro/QCoroTask>
#include <atomic>
#include <memory>
#include <mutex>

#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "audio/listen_recorder.h"
#include "audio/mixer.h"

namespace voxpile {

class MixerAudioEngine : public AudioEngine {
 public:
  // Clips longer than this are refused (about 36 minutes of audio).
  static constexpr qsizetype kMaxClipBytes = 104'857'600;

  // Without a device the mixer is rendered by whoever holds it (tests, benchmarks).
  explicit MixerAudioEngine(std::unique_ptr<AudioDevice> device = nullptr);
  ~MixerAudioEngine() override;

  MixerAudioEngine(const MixerAudioEngine&) = delete;
  MixerAudioEngine& operator=(const MixerAudioEngine&) = delete;

  // Opens the device. Throws AudioDeviceError; the engine then stays uninitialised. May run on a
  // worker while nothing plays yet (the start-up opens the card there); one opening or closing
  // waits for another.
  void initialize();
  // Closes the device and frees every sound the engine still holds. Safe to call more than once.
  void shutdown();

  bool isInitialized() const override { return initialized_.load(); }
  std::unique_ptr<AudioSegment> createSegment(const QByteArray& pcm, MixerBus bus) override;
  QCoro::Task<bool> startNoiseBed(QByteArray pcm, double volume) override;
  QCoro::Task<void> stopNoiseBed() override;
  void fadeNoiseBedVolume(qint64 durationMs, double volume) override;
  void setShaping(std::optional<MixerShaping> shaping) override;
  ListenRecorder* listenRecorder() override { return keepsForListening_ ? &recorder_ : nullptr; }
  // Whether sessions keep what they play to be heard again (by default they do); a replay that
  // only checks a session's outcome has no use for it.
  void setKeepsForListening(bool keeps) { keepsForListening_ = keeps; }

  Mixer& mixer() { return *mixer_; }
  // Goes up with every start and stop of the bed; a bed that finishes loading after a newer
  // start or a stop is freed instead of played.
  qint64 bedToken() const { return bedToken_; }
  MixerVoiceHandle bedVoice() const { return bedVoice_; }

 private:
  std::shared_ptr<Mixer> mixer_;
  std::unique_ptr<AudioDevice> device_;
  ListenRecorder recorder_{*mixer_};
  bool keepsForListening_ = true;
  // Held while the device opens or closes.
  std::mutex deviceMutex_;
  std::atomic<bool> initialized_ = false;
  MixerSoundHandle bedSound_ = 0;
  MixerVoiceHandle bedVoice_ = 0;
  qint64 bedToken_ = 0;
  // Tells the bed's start, which waits on the worker pool, that the engine is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Brings the engine up at start-up. With VOXPILE_DISABLE_AUDIO=1 it stays uninitialised and the
// player drops every clip; a device that cannot be opened leaves it uninitialised as well. Never
// throws.
void initAudio(MixerAudioEngine& engine);

}  // namespace voxpile
