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

  // Shared with the audio thread, guarded by `lock`.
  mutable SpinLock lock;
  std::array<Voice, kMaxVoices> voices;
  quint64 rendersStarted = 0;
  quint64 rendersFinished = 0;
  bool retiredWaiting = false;  // sound data waits for a render in flight to finish

  // Audio thread only (render).
  std::array<Copy, kMaxVoices> copies;
  std::array<float, kChunkFrames> scratch{};

  // Event loop only.
  std::unordered_map<MixerSoundHandle, std::unique_ptr<Sound>> sounds;
  // Freed sounds whose data a render that started before the free may still read, with the
  // number of that render.
  std::vector<std::pair<quint64, std::unique_ptr<Sound>>> retired;
  std::vector<MixerSoundHandle> endedSounds;  // to announce on the next turn of the loop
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
      if (voice.handle == handle && !voice.ended) return &voice;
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

  // Mixes `frames` frames of the voice into `out`, advancing it; sets voice.ended after the frame
  // that holds its last sample.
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
        if (fading) fadeElapsed += 1.0;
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

    if (fading) volume = fadedVolume();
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

  bool renderInFlight = false;
  quint64 renderNumber = 0;
  {
    const std::lock_guard guard(d_->lock);
    for (State::Voice& voice : d_->voices) {
      if (voice.handle != 0 && voice.sound == sound) voice = State::Voice{};
    }
    renderInFlight = d_->rendersStarted != d_->rendersFinished;
    renderNumber = d_->rendersStarted;
    if (renderInFlight) d_->retiredWaiting = true;
  }
  // Without a render in flight nothing can still point into the data: it goes now.
  if (renderInFlight) d_->retired.emplace_back(renderNumber, std::move(data));
}

MixerVoiceHandle Mixer::play(MixerSoundHandle sound, double volume, bool looping) {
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
  voice.volume = std::isfinite(volume) ? volume : 0.0;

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
      found->ended = true;
      stopped = true;
    }
  }
  if (stopped) d_->wake();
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
      [sound](const State::Voice& v) { return v.handle != 0 && v.sound == sound && !v.ended; }));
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
    if (voice.handle == 0 || voice.ended || voice.looping) continue;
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
  State& d = *d_;

  int count = 0;
  {
    const std::lock_guard guard(d.lock);
    ++d.rendersStarted;
    for (int i = 0; i < kMaxVoices; ++i) {
      const State::Voice& voice = d.voices[static_cast<std::size_t>(i)];
      if (voice.handle == 0 || voice.ended) continue;
      d.copies[static_cast<std::size_t>(count++)] = State::Copy{voice, i};
    }
  }

  for (int done = 0; done < frames; done += kChunkFrames) {
    const int chunk = std::min(kChunkFrames, frames - done);
    float* scratch = d.scratch.data();
    std::fill(scratch, scratch + chunk, 0.0f);
    if (sampleRate > 0) {
      for (int i = 0; i < count; ++i) {
        State::Voice& voice = d.copies[static_cast<std::size_t>(i)].voice;
        if (!voice.ended) State::mixVoice(voice, scratch, chunk, sampleRate);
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
  std::erase_if(d_->retired,
                [rendersFinished](const auto& entry) { return entry.first <= rendersFinished; });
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
