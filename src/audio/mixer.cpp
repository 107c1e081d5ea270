#include "audio/mixer.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/band_filters.h"
#include "audio/vector_state.h"

namespace voxpile {

namespace {

// Rate of every clip the mixer takes.
constexpr int kClipRate = 24000;
// Frames mixed at once into the scratch buffer; longer renders are mixed piece by piece.
constexpr int kChunkFrames = 1024;

// Guards the voice table. Either side holds it only while copying a few voices, so a waiter spins
// instead of sleeping: a sleeping audio thread wakes late, and meanwhile a busy event loop can
// take a freed lock again and again and starve it.
class SpinLock {
 public:
  void lock() noexcept {
    int spins = 0;
    while (flag_.test_and_set(std::memory_order_acquire)) {
      while (flag_.test(std::memory_order_relaxed)) {
        if (++spins < 1000) {
#if defined(__x86_64__) || defined(__i386__)
          __builtin_ia32_pause();
#endif
        } else {
          // The holder lost its processor: let it run.
          std::this_thread::yield();
        }
      }
    }
  }
  void unlock() noexcept { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_;
};

}  // namespace

// The voice table is the one thing both threads touch, always under `lock`. The audio thread
// copies the playing voices out under the lock, mixes its copies without it and writes their new
// positions back under the lock; a voice the event loop stopped or changed in between keeps the
// event loop's word. Sound data is only ever freed on the event loop, and only once no render
// that could have copied a pointer into it is still running.
struct Mixer::State {
  struct Sound {
    std::vector<float> samples;  // full scale +-1
  };

  struct Voice {
    MixerVoiceHandle handle = 0;  // 0: the slot is free
    MixerSoundHandle sound = 0;
    const float* samples = nullptr;
    qint64 length = 0;
    bool looping = false;
    MixerBus bus = MixerBus::Direct;
    // Fading out after a stop (shaping only): gone for the event loop, ends when the fade does.
    bool releasing = false;
    // Played out on the audio thread or stopped on the event loop; the event loop frees the slot
    // and announces the sound when this was its last voice.
    bool ended = false;
    // Position in the clip: index + phase / phaseRate samples.
    qint64 index = 0;
    qint64 phase = 0;
    int phaseRate = 0;
    double volume = 1.0;  // as given, so the event loop reads back what it set
    // A linear fade from fadeFrom to fadeTarget over fadeMs; fadeElapsed counts output frames
    // at fadeRate (0 until the first render after the fade was set).
    bool fading = false;
    double fadeFrom = 0.0;
    double fadeTarget = 0.0;
    double fadeMs = 0.0;
    double fadeElapsed = 0.0;
    int fadeRate = 0;
    // Bumped by every volume change from the event loop, so a render in flight does not write its
    // older volume over the new one.
    quint64 revision = 0;
  };

  struct Copy {
    Voice voice;
    int slot = 0;
  };

  struct Retired {
    quint64 render = 0;  // the last render that may have started reading it
    MixerSoundHandle sound = 0;
    std::unique_ptr<Sound> data;
  };

  // Shared with the audio thread, guarded by `lock`.
  mutable SpinLock lock;
  std::array<Voice, kMaxVoices> voices;
  quint64 rendersStarted = 0;
  quint64 rendersFinished = 0;
  bool retiredWaiting = false;  // sound data waits for a render in flight to finish
  std::optional<MixerShaping> sharedShaping;

  // Audio thread only (render).
  std::array<Copy, kMaxVoices> copies;
  std::array<float, kChunkFrames> scratch{};
  std::array<float, kChunkFrames> received{};
  std::optional<MixerShaping> renderShaping;
  // Kept from render to render, so the band-pass runs on without a seam; rebuilt when the rate
  // or the shaping changes.
  std::optional<ReceiverFilter> receiverFilter;

  // Event loop only.
  std::unordered_map<MixerSoundHandle, std::unique_ptr<Sound>> sounds;
  // Freed sounds whose data a render that started before the free may still read, with the
  // number of that render.
  std::vector<Retired> retired;
  std::vector<MixerSoundHandle> endedSounds;  // to announce on the next turn of the loop
  std::optional<MixerShaping> shaping;
  MixerSoundHandle lastSound = 0;
  MixerVoiceHandle lastVoice = 0;

  int wakeFd = -1;
  QSocketNotifier* notifier = nullptr;

  // Asks the event loop to run processAudioNews. Allocates nothing: callable from the audio thread.
  void wake() const {
    const quint64 one = 1;
    // A full counter already means a pending wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
  }

  Voice* findVoice(MixerVoiceHandle handle) {
    if (handle == 0) return nullptr;
    for (Voice& voice : voices) {
      if (voice.handle == handle && !voice.ended && !voice.releasing) return &voice;
    }
    return nullptr;
  }

  // Frees the slots of ended voices (under the lock) and notes every sound that has no voice
  // left; returns how many sounds were noted into `out`.
  int reapLocked(std::array<MixerSoundHandle, kMaxVoices>& out) {
    int count = 0;
    for (Voice& voice : voices) {
      if (voice.handle == 0 || !voice.ended) continue;
      const MixerSoundHandle sound = voice.sound;
      voice = Voice{};
      if (std::find(out.begin(), out.begin() + count, sound) == out.begin() + count) {
        out[static_cast<std::size_t>(count++)] = sound;
      }
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      const MixerSoundHandle sound = out[static_cast<std::size_t>(i)];
      const bool stillPlaying = std::any_of(voices.begin(), voices.end(), [sound](const Voice& v) {
        return v.handle != 0 && v.sound == sound && !v.ended;
      });
      if (!stillPlaying) out[static_cast<std::size_t>(kept++)] = sound;
    }
    return kept;
  }

  void noteEnded(const std::array<MixerSoundHandle, kMaxVoices>& sounds, int count) {
    for (int i = 0; i < count; ++i) {
      const MixerSoundHandle sound = sounds[static_cast<std::size_t>(i)];
      if (std::find(endedSounds.begin(), endedSounds.end(), sound) == endedSounds.end()) {
        endedSounds.push_back(sound);
      }
    }
  }

  // Starts the voice's fade out; it ends when the fade does.
  static void release(Voice& voice, int fadeMs) {
    voice.releasing = true;
    ++voice.revision;
    voice.fading = true;
    voice.fadeFrom = voice.volume;
    voice.fadeTarget = 0.0;
    voice.fadeMs = static_cast<double>(fadeMs);
    voice.fadeElapsed = 0.0;
    voice.fadeRate = 0;
  }

  bool soundHasVoice(MixerSoundHandle sound) const {
    return std::any_of(voices.begin(), voices.end(),
                       [sound](const Voice& v) { return v.handle != 0 && v.sound == sound; });
  }

  // Mixes `frames` frames of the voice into `out`, advancing it; sets voice.ended after the frame
  // that holds its last sample, or once a release has faded out.
  static void mixVoice(Voice& voice, float* out, int frames, int rate) {
    if (voice.length == 0) {
      voice.ended = true;
      return;
    }
    if (voice.phaseRate != rate) {
      if (voice.phaseRate != 0) voice.phase = voice.phase * rate / voice.phaseRate;
      voice.phaseRate = rate;
    }
    if (voice.fading && voice.fadeRate != rate) {
      if (voice.fadeRate != 0) voice.fadeElapsed *= static_cast<double>(rate) / voice.fadeRate;
      voice.fadeRate = rate;
    }
    // Locals, so the compiler need not assume that writing `out` changes the voice.
    const float* const samples = voice.samples;
    const qint64 length = voice.length;
    const bool looping = voice.looping;
    const bool releasing = voice.releasing;
    const double secondsPerFrame = 1.0 / rate;
    const double fadeTotal = voice.fadeMs * rate / 1000.0;
    const double fadeFrom = voice.fadeFrom;
    const double fadeTarget = voice.fadeTarget;
    const double fadeSpan = fadeTarget - fadeFrom;
    qint64 index = voice.index;
    qint64 phase = voice.phase;
    bool fading = voice.fading;
    double fadeElapsed = voice.fadeElapsed;
    double volume = voice.volume;
    float gain = static_cast<float>(volume);
    bool ended = false;

    // The fade's volume after fadeElapsed frames; ends the fade once it is complete.
    const auto fadedVolume = [&] {
      if (fadeElapsed >= fadeTotal) {
        fading = false;
        return fadeTarget;
      }
      return fadeFrom + fadeSpan * (fadeElapsed / fadeTotal);
    };

    for (int f = 0; f < frames; ++f) {
      if (fading) {
        volume = fadedVolume();
        if (fading) {
          fadeElapsed += 1.0;
        } else if (releasing) {
          ended = true;
          break;
        }
        gain = static_cast<float>(volume);
      }

      float value = samples[index];
      if (phase != 0) {
        const float next = index + 1 < length ? samples[index + 1] : looping ? samples[0] : 0.0f;
        value += (next - value) * static_cast<float>(static_cast<double>(phase) * secondsPerFrame);
      }
      out[f] += value * gain;

      phase += kClipRate;
      while (phase >= rate) {
        phase -= rate;
        if (++index >= length) {
          index = 0;
          if (!looping) ended = true;
        }
      }
      if (ended) break;
    }

    if (fading) {
      volume = fadedVolume();
      if (!fading && releasing) ended = true;
    }
    voice.index = index;
    voice.phase = phase;
    voice.fading = fading;
    voice.fadeElapsed = fadeElapsed;
    voice.volume = volume;
    voice.ended = ended;
  }
};

Mixer::Mixer(QObject* parent) : QObject(parent), d_(std::make_unique<State>()) {
  d_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (d_->wakeFd < 0) {
    throw std::system_error(errno, std::generic_category(),
                            "the mixer could not create its wake-up descriptor");
  }
  d_->notifier = new QSocketNotifier(d_->wakeFd, QSocketNotifier::Read, this);
  connect(d_->notifier, &QSocketNotifier::activated, this, [this] { processAudioNews(); });
}

Mixer::~Mixer() {
  delete d_->notifier;
  ::close(d_->wakeFd);
}

MixerSoundHandle Mixer::createSound(const QByteArray& pcm) {
  auto sound = std::make_unique<State::Sound>();
  const qsizetype count = pcm.size() / 2;
  sound->samples.resize(static_cast<std::size_t>(count));
  const char* bytes = pcm.constData();
  for (qsizetype i = 0; i < count; ++i) {
    sound->samples[static_cast<std::size_t>(i)] =
        static_cast<float>(qFromLittleEndian<qint16>(bytes + 2 * i)) / 32768.0f;
  }
  const MixerSoundHandle handle = ++d_->lastSound;
  d_->sounds.emplace(handle, std::move(sound));
  return handle;
}

void Mixer::freeSound(MixerSoundHandle sound) {
  const auto found = d_->sounds.find(sound);
  if (found == d_->sounds.end()) return;
  emit aboutToChange();
  std::unique_ptr<State::Sound> data = std::move(found->second);
  d_->sounds.erase(found);
  std::erase(d_->endedSounds, sound);

  const int fadeMs = d_->shaping ? d_->shaping->edgeFadeMs : 0;
  bool renderInFlight = false;
  bool fadingOut = false;
  quint64 renderNumber = 0;
  {
    const std::lock_guard guard(d_->lock);
    for (State::Voice& voice : d_->voices) {
      if (voice.handle == 0 || voice.sound != sound) continue;
      if (fadeMs > 0 && !voice.ended) {
        if (!voice.releasing) State::release(voice, fadeMs);
        fadingOut = true;
      } else {
        voice = State::Voice{};
      }
    }
    renderInFlight = d_->rendersStarted != d_->rendersFinished;
    renderNumber = d_->rendersStarted;
    if (renderInFlight) d_->retiredWaiting = true;
  }
  // Without a render in flight and without a voice fading out nothing can still point into the
  // data: it goes now.
  if (renderInFlight || fadingOut) {
    d_->retired.push_back(State::Retired{renderNumber, sound, std::move(data)});
  }
}

MixerVoiceHandle Mixer::play(MixerSoundHandle sound, double volume, bool looping, MixerBus bus) {
  const auto found = d_->sounds.find(sound);
  if (found == d_->sounds.end()) return 0;
  const State::Sound& data = *found->second;
  emit aboutToChange();

  State::Voice voice;
  voice.handle = d_->lastVoice + 1;
  voice.sound = sound;
  voice.samples = data.samples.data();
  voice.length = static_cast<qint64>(data.samples.size());
  voice.looping = looping;
  voice.bus = bus;
  voice.volume = std::isfinite(volume) ? volume : 0.0;
  if (d_->shaping && d_->shaping->edgeFadeMs > 0) {
    voice.fading = true;
    voice.fadeFrom = 0.0;
    voice.fadeTarget = voice.volume;
    voice.fadeMs = static_cast<double>(d_->shaping->edgeFadeMs);
    voice.volume = 0.0;
  }

  std::array<MixerSoundHandle, kMaxVoices> reaped{};
  int reapedCount = 0;
  bool placed = false;
  {
    const std::lock_guard guard(d_->lock);
    auto slot = std::find_if(d_->voices.begin(), d_->voices.end(),
                             [](const State::Voice& v) { return v.handle == 0; });
    if (slot == d_->voices.end()) {
      // Voices that ended since the event loop last looked give their slots up now.
      reapedCount = d_->reapLocked(reaped);
      slot = std::find_if(d_->voices.begin(), d_->voices.end(),
                          [](const State::Voice& v) { return v.handle == 0; });
    }
    if (slot != d_->voices.end()) {
      *slot = voice;
      placed = true;
    }
  }
  if (reapedCount > 0) {
    d_->noteEnded(reaped, reapedCount);
    d_->wake();
  }
  if (!placed) return 0;
  d_->lastVoice = voice.handle;
  return voice.handle;
}

void Mixer::stopVoice(MixerVoiceHandle voice) {
  emit aboutToChange();
  bool stopped = false;
  {
    const std::lock_guard guard(d_->lock);
    if (State::Voice* found = d_->findVoice(voice)) {
      if (d_->shaping && d_->shaping->edgeFadeMs > 0) {
        State::release(*found, d_->shaping->edgeFadeMs);
      } else {
        found->ended = true;
        stopped = true;
      }
    }
  }
  if (stopped) d_->wake();
}

void Mixer::setShaping(std::optional<MixerShaping> shaping) {
  if (shaping == d_->shaping) return;
  emit aboutToChange();
  d_->shaping = shaping;
  const std::lock_guard guard(d_->lock);
  d_->sharedShaping = shaping;
}

void Mixer::fadeVolume(MixerVoiceHandle voice, double target, qint64 durationMs) {
  const double to = std::isfinite(target) ? target : 0.0;
  emit aboutToChange();
  const std::lock_guard guard(d_->lock);
  State::Voice* found = d_->findVoice(voice);
  if (!found) return;
  ++found->revision;
  if (durationMs <= 0) {
    found->fading = false;
    found->volume = to;
    return;
  }
  found->fading = true;
  found->fadeFrom = found->volume;
  found->fadeTarget = to;
  found->fadeMs = static_cast<double>(durationMs);
  found->fadeElapsed = 0.0;
  found->fadeRate = 0;
}

bool Mixer::isVoiceActive(MixerVoiceHandle voice) const {
  const std::lock_guard guard(d_->lock);
  return d_->findVoice(voice) != nullptr;
}

int Mixer::activeVoiceCount(MixerSoundHandle sound) const {
  const std::lock_guard guard(d_->lock);
  return static_cast<int>(std::count_if(
      d_->voices.begin(), d_->voices.end(),
      [sound](const State::Voice& v) {
        return v.handle != 0 && v.sound == sound && !v.ended && !v.releasing;
      }));
}

double Mixer::voiceVolume(MixerVoiceHandle voice) const {
  const std::lock_guard guard(d_->lock);
  const State::Voice* found = d_->findVoice(voice);
  return found ? found->volume : 0.0;
}

qint64 Mixer::framesUntilNextEnd(int sampleRate) const {
  if (sampleRate <= 0) return -1;
  const qint64 rate = sampleRate;
  qint64 nearest = -1;
  const std::lock_guard guard(d_->lock);
  for (const State::Voice& voice : d_->voices) {
    if (voice.handle == 0 || voice.ended) continue;
    if (voice.releasing) {
      // It ends once its fade has run through, unless the clip runs out before (checked below).
      const double elapsed = voice.fadeRate == 0 ? 0.0 : voice.fadeElapsed * rate / voice.fadeRate;
      const auto frames = std::max<qint64>(
          1, static_cast<qint64>(std::ceil(voice.fadeMs * static_cast<double>(rate) / 1000.0 -
                                           elapsed)) + 1);
      if (nearest < 0 || frames < nearest) nearest = frames;
    }
    if (voice.looping) continue;
    // As mixVoice steps: each frame adds kClipRate to the phase, and every `rate` of phase is one
    // clip sample; the voice ends once the index reaches the length.
    const qint64 phase = voice.phaseRate == 0 || voice.phaseRate == rate
                             ? voice.phase
                             : voice.phase * rate / voice.phaseRate;
    const qint64 needed = std::max<qint64>(0, (voice.length - voice.index) * rate - phase);
    const qint64 frames = std::max<qint64>(1, (needed + kClipRate - 1) / kClipRate);
    if (nearest < 0 || frames < nearest) nearest = frames;
  }
  return nearest;
}

void Mixer::render(float* out, int frames, int channels, int sampleRate) {
  if (out == nullptr || frames <= 0 || channels <= 0) return;
  clearUpperVectorState();  // the device's own code runs just before on this thread
  State& d = *d_;

  int count = 0;
  {
    const std::lock_guard guard(d.lock);
    if (d.sharedShaping != d.renderShaping) {
      d.renderShaping = d.sharedShaping;
      d.receiverFilter.reset();
    }
    ++d.rendersStarted;
    for (int i = 0; i < kMaxVoices; ++i) {
      const State::Voice& voice = d.voices[static_cast<std::size_t>(i)];
      if (voice.handle == 0 || voice.ended) continue;
      d.copies[static_cast<std::size_t>(count++)] = State::Copy{voice, i};
    }
  }

  const bool shaped = d.renderShaping.has_value() && sampleRate > 0;
  if (shaped && d.renderShaping->receiverFilter &&
      (!d.receiverFilter || d.receiverFilter->sampleRate() != sampleRate)) {
    d.receiverFilter.emplace(sampleRate);  // computes its coefficients; allocates nothing
  }
  for (int done = 0; done < frames; done += kChunkFrames) {
    const int chunk = std::min(kChunkFrames, frames - done);
    float* scratch = d.scratch.data();
    float* received = shaped ? d.received.data() : scratch;
    std::fill(scratch, scratch + chunk, 0.0f);
    if (shaped) std::fill(received, received + chunk, 0.0f);
    if (sampleRate > 0) {
      for (int i = 0; i < count; ++i) {
        State::Voice& voice = d.copies[static_cast<std::size_t>(i)].voice;
        if (voice.ended) continue;
        State::mixVoice(voice, voice.bus == MixerBus::Receiver ? received : scratch, chunk,
                        sampleRate);
      }
    }
    if (shaped) {
      const std::span<float> band(received, static_cast<std::size_t>(chunk));
      if (d.renderShaping->receiverFilter) d.receiverFilter->process(band);
      const auto gain = static_cast<float>(d.renderShaping->receiverGain);
      for (int f = 0; f < chunk; ++f) {
        scratch[f] = SoftLimiter::apply(scratch[f] + received[f] * gain);
      }
    }
    float* target = out + static_cast<std::ptrdiff_t>(done) * channels;
    if (channels == 1) {
      std::copy(scratch, scratch + chunk, target);
    } else {
      for (int f = 0; f < chunk; ++f) {
        std::fill(target + static_cast<std::ptrdiff_t>(f) * channels,
                  target + static_cast<std::ptrdiff_t>(f + 1) * channels, scratch[f]);
      }
    }
  }

  bool news = false;
  {
    const std::lock_guard guard(d.lock);
    for (int i = 0; i < count; ++i) {
      const State::Copy& copy = d.copies[static_cast<std::size_t>(i)];
      State::Voice& slot = d.voices[static_cast<std::size_t>(copy.slot)];
      // Stopped, freed or replaced meanwhile: the event loop's word stands.
      if (slot.handle != copy.voice.handle || slot.ended) continue;
      slot.index = copy.voice.index;
      slot.phase = copy.voice.phase;
      slot.phaseRate = copy.voice.phaseRate;
      if (slot.revision == copy.voice.revision) {
        slot.volume = copy.voice.volume;
        slot.fading = copy.voice.fading;
        slot.fadeElapsed = copy.voice.fadeElapsed;
        slot.fadeRate = copy.voice.fadeRate;
      }
      if (copy.voice.ended) {
        slot.ended = true;
        news = true;
      }
    }
    d.rendersFinished = d.rendersStarted;
    if (d.retiredWaiting) {
      d.retiredWaiting = false;
      news = true;
    }
  }
  if (news) d.wake();
}

void Mixer::processAudioNews() {
  quint64 counter = 0;
  [[maybe_unused]] const ssize_t readBytes = ::read(d_->wakeFd, &counter, sizeof counter);

  std::array<MixerSoundHandle, kMaxVoices> reaped{};
  int reapedCount = 0;
  quint64 rendersFinished = 0;
  {
    const std::lock_guard guard(d_->lock);
    reapedCount = d_->reapLocked(reaped);
    rendersFinished = d_->rendersFinished;
  }
  // Data of a freed sound goes once no render can read it and no voice of it fades out; it is
  // freed after the lock is let go.
  std::vector<State::Retired> done;
  {
    const std::lock_guard guard(d_->lock);
    for (State::Retired& entry : d_->retired) {
      if (entry.render <= rendersFinished && !d_->soundHasVoice(entry.sound)) {
        done.push_back(std::move(entry));
      }
    }
  }
  std::erase_if(d_->retired, [](const State::Retired& entry) { return !entry.data; });
  d_->noteEnded(reaped, reapedCount);

  const std::vector<MixerSoundHandle> ended = std::exchange(d_->endedSounds, {});
  const QPointer<Mixer> self(this);
  for (const MixerSoundHandle sound : ended) {
    // A listener may free sounds, or the mixer, while it is told.
    if (!self) return;
    if (d_->sounds.contains(sound)) emit soundEnded(sound);
  }
}

}  // namespace voxpile
