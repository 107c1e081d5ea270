/*
 * Plays clips and one looping noise bed through a shared mixer, which an optional device renders.
 * Each segment owns one sound and a share of the mixer, so it can outlive the engine that made it.
 * A bed start is a coroutine: it stops the old bed, waits for decoding, then consults a liveness
 * flag and a token before it plays, because the engine may have changed meanwhile. initialize()
 * has to precede clips and beds, and shutdown() returns the engine to the uninitialised state.
 */
#include "audio/mixer_audio_engine.h"

#include <QString>
#include <QtGlobal>
#include <exception>
#include <stdexcept>

#include "audio/wav.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {

namespace {

// The texts log readers know the audio engine by.
constexpr QStringView kCategory = u"audio.soloud";

// One clip in the mixer; "finished" follows the mixer's end notice for its sound.
class MixerAudioSegment : public AudioSegment {
 public:
  MixerAudioSegment(std::shared_ptr<Mixer> mixer, MixerSoundHandle sound, MixerBus bus)
      : mixer_(std::move(mixer)), sound_(sound), bus_(bus) {
    // The mixer announces the end of sounds that belong to other segments too, so the handle is
    // compared. Naming this segment as the context ends the connection when the segment is
    // destroyed.
    QObject::connect(mixer_.get(), &Mixer::soundEnded, this, [this](MixerSoundHandle ended) {
      if (ended == sound_) emit finished();
    });
  }

  ~MixerAudioSegment() override {
    if (sound_ != 0) mixer_->freeSound(sound_);
  }

  void start() override {
    if (sound_ == 0) throw std::logic_error("audio segment already disposed");
    // The mixer can answer 0 when it gives no voice; hasVoice() then stays false.
    voice_ = mixer_->play(sound_, 1.0, false, bus_);
  }

  QCoro::Task<void> stop() override {
    // The sound stays loaded, so start() can play it again until dispose() is called.
    if (voice_ != 0) mixer_->stopVoice(voice_);
    co_return;
  }

  QCoro::Task<void> dispose() override {
    if (sound_ != 0) mixer_->freeSound(sound_);
    // A zero handle makes start() throw and keeps the destructor from freeing the sound a second
    // time.
    sound_ = 0;
    voice_ = 0;
    co_return;
  }

  // The voice handle is kept even after the clip played out, so a clip that is over before
  // anybody asks still counts as having had a voice.
  bool hasVoice() const override { return voice_ != 0; }

 private:
  std::shared_ptr<Mixer> mixer_;
  MixerSoundHandle sound_;
  MixerBus bus_;
  MixerVoiceHandle voice_ = 0;
};

}  // namespace

MixerAudioEngine::MixerAudioEngine(std::unique_ptr<AudioDevice> device)
    : mixer_(std::make_shared<Mixer>()), device_(std::move(device)) {}

MixerAudioEngine::~MixerAudioEngine() {
  *alive_ = false;
  // The flag is already false here, so a bed start still waiting for its decode gives up before it
  // touches a member.
  shutdown();
}

void MixerAudioEngine::initialize() {
  const std::lock_guard<std::mutex> lock(deviceMutex_);
  if (initialized_) return;
  if (device_) device_->open(*mixer_);
  // Set only after the device opened: if open() throws, the flag stays false and a later call can
  // try again.
  initialized_ = true;
}

void MixerAudioEngine::shutdown() {
  const std::lock_guard<std::mutex> lock(deviceMutex_);
  if (device_) device_->close();
  if (initialized_) {
    if (bedSound_ != 0) mixer_->freeSound(bedSound_);
  }
  bedSound_ = 0;
  bedVoice_ = 0;
  // Outdates a bed still being decoded, even if the engine is initialised again before the decode
  // ends; initialized_ alone would not show that.
  ++bedToken_;
  initialized_ = false;
}

std::unique_ptr<AudioSegment> MixerAudioEngine::createSegment(const QByteArray& pcm, MixerBus bus) {
  if (!initialized_) throw std::runtime_error("audio engine not initialized");
  // At 24,000 samples of 2 bytes a second, 104,857,600 bytes last about 2,184 seconds.
  if (pcm.size() > kMaxClipBytes) {
    throw std::length_error("audio clip of " + std::to_string(pcm.size()) +
                            " bytes exceeds the limit of " + std::to_string(kMaxClipBytes));
  }
  const MixerSoundHandle sound = mixer_->createSound(pcm);
  if (sound == 0) throw std::runtime_error("the mixer refused the audio clip");
  recorder_.noteSound(sound, pcm);
  return std::make_unique<MixerAudioSegment>(mixer_, sound, bus);
}

QCoro::Task<bool> MixerAudioEngine::startNoiseBed(QByteArray pcm, double volume) {
  // Lives in the coroutine's own frame, so it can be asked after the engine and its members are
  // gone.
  const std::weak_ptr<bool> alive = alive_;
  // The old bed is stopped before the checks, so a start with an empty clip still ends the running
  // bed and returns false.
  QCoro::Task<void> stopping = stopNoiseBed();
  co_await stopping;
  if (alive.expired() || !*alive.lock() || !initialized_ || pcm.isEmpty()) co_return false;
  // The stop above has raised the token once already: from 4 it goes to 5 there and to 6 here, and
  // this start plays only if it still reads 6 after the decode.
  const qint64 token = ++bedToken_;
  MixerSoundHandle sound = 0;
  try {
    // The bed goes through the same in-memory WAV path ("noise_bed.wav") as a file would, decoded
    // on the worker pool.
    QCoro::Task<QByteArray> decoding = wavToPcm(pcm16ToWav(pcm));
    const QByteArray decoded = co_await decoding;
    if (alive.expired() || !*alive.lock()) co_return false;
    sound = mixer_->createSound(decoded);
    if (sound == 0) co_return false;
    recorder_.noteSound(sound, decoded, true);
    if (bedToken_ == token && initialized_) {
      const MixerVoiceHandle voice = mixer_->play(sound, volume, true, MixerBus::Receiver);
      // A voice handle alone is not enough; the sound must also have an active voice, or the start
      // counts as failed.
      if (voice == 0 || mixer_->activeVoiceCount(sound) == 0) {
        mixer_->freeSound(sound);
        co_return false;
      }
      // From here the engine owns the sound. The other paths free it themselves, since
      // stopNoiseBed() and shutdown() reach only what bedSound_ names.
      bedSound_ = sound;
      bedVoice_ = voice;
      co_return true;
    }
    // A newer start or a stop came in while the bed was decoded, or the engine went away.
    mixer_->freeSound(sound);
    co_return false;
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().warn(u"noise bed could not be started", kCategory, {}, info.text, info.stackTrace);
    if (sound != 0) mixer_->freeSound(sound);
    co_return false;
  }
}

QCoro::Task<void> MixerAudioEngine::stopNoiseBed() {
  ++bedToken_;
  // Both handles are cleared before the mixer is called, so a repeated stop finds 0 and leaves the
  // mixer alone.
  const MixerVoiceHandle voice = std::exchange(bedVoice_, 0);
  const MixerSoundHandle sound = std::exchange(bedSound_, 0);
  if (voice != 0 && initialized_) mixer_->stopVoice(voice);
  if (sound != 0 && initialized_) mixer_->freeSound(sound);
  co_return;
}

void MixerAudioEngine::fadeNoiseBedVolume(qint64 durationMs, double volume) {
  if (bedVoice_ == 0 || !initialized_) return;
  mixer_->fadeVolume(bedVoice_, volume, durationMs);
}

void MixerAudioEngine::setShaping(std::optional<MixerShaping> shaping) { mixer_->setShaping(shaping); }

void initAudio(MixerAudioEngine& engine) {
  // Only the exact value 1 disables audio; other values, such as "true", let the start go on.
  if (qgetenv("VOXPILE_DISABLE_AUDIO") == "1") {
    log().warn(u"SoLoud init skipped by environment", kCategory,
               {{QStringLiteral("env"), QStringLiteral("VOXPILE_DISABLE_AUDIO")}});
    return;
  }
  try {
    engine.initialize();
    log().info(u"SoLoud initialized", kCategory);
  } catch (...) {
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"SoLoud init failed, audio disabled", kCategory, {}, info.text, info.stackTrace);
  }
}

}  // namespace voxpile
