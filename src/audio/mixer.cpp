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
#include "audio/mixer_pass.h"
#include "audio/vector_state.h"

namespace voxpile {

namespace {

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

  using Voice = MixerVoice;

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

  // Bumped by every change the event loop makes to what is heard, so a recording render knows
  // to note the state it starts from.
  quint64 changes = 0;
  // Recording: on while `recording`; a new start bumps the epoch, so its first render is noted.
  bool recording = false;
  quint64 recordingEpoch = 0;
  // The stream: frames played as they are over everything else (event loop owns the data).
  const float* streamSamples = nullptr;
  qint64 streamLength = 0;
  qint64 streamIndex = 0;
  quint64 streamId = 0;
  bool streamEnded = false;

  // Audio thread only (render).
  MixerPass pass;
  qint64 renderedFrames = 0;
  quint64 seenChanges = 0;
  quint64 seenEpoch = 0;

  // The recorded states, written by the audio thread at `ringHead` and read by the event loop
  // from `ringTail`. Allocated once, before recording first starts, and kept with the mixer.
  std::vector<MixerSnapshot> ring;
  std::atomic<quint64> ringHead = 0;
  std::atomic<quint64> ringTail = 0;
  std::atomic<bool> ringOverflowed = false;
  std::atomic<qint64> framesRendered = 0;

  // Event loop only.
  std::unordered_map<MixerSoundHandle, std::unique_ptr<Sound>> sounds;
  // Freed sounds whose data a render that started before the free may still read, with the
  // number of that render.
  std::vector<Retired> retired;
  std::vector<MixerSoundHandle> endedSounds;  // to announce on the next turn of the loop
  std::optional<MixerShaping> shaping;
  std::unique_ptr<Sound> stream;
  quint64 lastStream = 0;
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
    ++d_->changes;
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
      ++d_->changes;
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
      ++d_->changes;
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
  ++d_->changes;
}

void Mixer::fadeVolume(MixerVoiceHandle voice, double target, qint64 durationMs) {
  const double to = std::isfinite(target) ? target : 0.0;
  emit aboutToChange();
  const std::lock_guard guard(d_->lock);
  State::Voice* found = d_->findVoice(voice);
  if (!found) return;
  ++found->revision;
  ++d_->changes;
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
    // As mixVoice steps: each frame adds kMixerClipRate to the phase, and every `rate` of phase is one
    // clip sample; the voice ends once the index reaches the length.
    const qint64 phase = voice.phaseRate == 0 || voice.phaseRate == rate
                             ? voice.phase
                             : voice.phase * rate / voice.phaseRate;
    const qint64 needed = std::max<qint64>(0, (voice.length - voice.index) * rate - phase);
    const qint64 frames = std::max<qint64>(1, (needed + kMixerClipRate - 1) / kMixerClipRate);
    if (nearest < 0 || frames < nearest) nearest = frames;
  }
  if (d_->streamSamples != nullptr && !d_->streamEnded) {
    // The stream plays at the output's rate.
    const qint64 frames = std::max<qint64>(1, d_->streamLength - d_->streamIndex);
    if (nearest < 0 || frames < nearest) nearest = frames;
  }
  return nearest;
}

void Mixer::render(float* out, int frames, int channels, int sampleRate) {
  if (out == nullptr || frames <= 0 || channels <= 0) return;
  clearUpperVectorState();  // the device's own code runs just before on this thread
  State& d = *d_;
  MixerPass& pass = d.pass;

  std::optional<MixerShaping> shaping;
  bool noteState = false;
  const float* stream = nullptr;
  qint64 streamLength = 0;
  qint64 streamIndex = 0;
  quint64 streamId = 0;
  {
    const std::lock_guard guard(d.lock);
    shaping = d.sharedShaping;
    ++d.rendersStarted;
    pass.count = 0;
    for (int i = 0; i < kMaxVoices; ++i) {
      const State::Voice& voice = d.voices[static_cast<std::size_t>(i)];
      if (voice.handle == 0 || voice.ended) continue;
      pass.copies[static_cast<std::size_t>(pass.count++)] = MixerVoiceCopy{voice, i};
    }
    if (d.recording && (d.changes != d.seenChanges || d.recordingEpoch != d.seenEpoch)) {
      noteState = true;
      d.seenChanges = d.changes;
      d.seenEpoch = d.recordingEpoch;
    }
    if (d.streamSamples != nullptr && !d.streamEnded) {
      stream = d.streamSamples;
      streamLength = d.streamLength;
      streamIndex = d.streamIndex;
      streamId = d.streamId;
    }
  }

  pass.prepare(shaping, sampleRate);
  if (noteState) recordState(sampleRate);
  if (stream != nullptr && pass.count == 0) {
    // Over no voice the stream is heard alone, bit for bit (not even the receiver's dying tail).
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.0f);
  } else {
    pass.mix(out, frames, channels, sampleRate);
  }
  if (stream != nullptr) {
    const qint64 count = std::min<qint64>(frames, streamLength - streamIndex);
    for (qint64 f = 0; f < count; ++f) {
      const float value = stream[streamIndex + f];
      for (int c = 0; c < channels; ++c) out[f * channels + c] += value;
    }
    streamIndex += count;
  }
  d.renderedFrames += frames;
  d.framesRendered.store(d.renderedFrames, std::memory_order_relaxed);

  bool news = false;
  {
    const std::lock_guard guard(d.lock);
    for (int i = 0; i < pass.count; ++i) {
      const MixerVoiceCopy& copy = pass.copies[static_cast<std::size_t>(i)];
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
    if (stream != nullptr && d.streamId == streamId && d.streamSamples == stream) {
      d.streamIndex = streamIndex;
      if (streamIndex >= streamLength) {
        d.streamEnded = true;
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

void Mixer::recordState(int sampleRate) {
  State& d = *d_;
  const quint64 head = d.ringHead.load(std::memory_order_relaxed);
  const quint64 tail = d.ringTail.load(std::memory_order_acquire);
  if (d.ring.empty() || head - tail >= d.ring.size()) {
    d.ringOverflowed.store(true, std::memory_order_relaxed);
    return;
  }
  MixerSnapshot& snapshot = d.ring[static_cast<std::size_t>(head % d.ring.size())];
  snapshot.frame = d.renderedFrames;
  snapshot.sampleRate = sampleRate;
  snapshot.shaping = d.pass.shaping();
  snapshot.receiverFilter = d.pass.receiverFilter();
  snapshot.count = d.pass.count;
  for (int i = 0; i < d.pass.count; ++i) {
    snapshot.voices[static_cast<std::size_t>(i)] = d.pass.copies[static_cast<std::size_t>(i)];
  }
  d.ringHead.store(head + 1, std::memory_order_release);
}

void Mixer::startRecording(int capacity) {
  if (d_->ring.empty()) {
    // Made before the audio thread may look at it, and never reallocated afterwards.
    d_->ring.resize(static_cast<std::size_t>(std::max(1, capacity)));
  }
  d_->ringTail.store(d_->ringHead.load(std::memory_order_acquire), std::memory_order_release);
  d_->ringOverflowed.store(false);
  const std::lock_guard guard(d_->lock);
  d_->recording = true;
  ++d_->recordingEpoch;
}

void Mixer::stopRecording() {
  const std::lock_guard guard(d_->lock);
  d_->recording = false;
}

std::vector<MixerSnapshot> Mixer::takeRecorded(bool* lost) {
  std::vector<MixerSnapshot> taken;
  const quint64 head = d_->ringHead.load(std::memory_order_acquire);
  quint64 tail = d_->ringTail.load(std::memory_order_relaxed);
  if (!d_->ring.empty()) {
    taken.reserve(static_cast<std::size_t>(head - tail));
    for (; tail < head; ++tail) {
      taken.push_back(d_->ring[static_cast<std::size_t>(tail % d_->ring.size())]);
    }
  }
  d_->ringTail.store(tail, std::memory_order_release);
  const bool overflowed = d_->ringOverflowed.exchange(false);
  if (lost != nullptr) *lost = overflowed;
  return taken;
}

qint64 Mixer::renderedFrames() const { return d_->framesRendered.load(std::memory_order_relaxed); }

quint64 Mixer::playStream(std::vector<float> frames) {
  emit aboutToChange();
  auto data = std::make_unique<State::Sound>();
  data->samples = std::move(frames);
  const quint64 id = ++d_->lastStream;
  std::unique_ptr<State::Sound> old = std::exchange(d_->stream, std::move(data));
  bool renderInFlight = false;
  quint64 renderNumber = 0;
  {
    const std::lock_guard guard(d_->lock);
    d_->streamSamples = d_->stream->samples.data();
    d_->streamLength = static_cast<qint64>(d_->stream->samples.size());
    d_->streamIndex = 0;
    d_->streamId = id;
    d_->streamEnded = d_->streamLength == 0;
    renderInFlight = d_->rendersStarted != d_->rendersFinished;
    renderNumber = d_->rendersStarted;
    if (renderInFlight) d_->retiredWaiting = true;
  }
  // A render in flight may still read the stream it replaces.
  if (old && renderInFlight) d_->retired.push_back(State::Retired{renderNumber, 0, std::move(old)});
  if (d_->streamLength == 0) d_->wake();
  return id;
}

void Mixer::stopStream() {
  if (!d_->stream) return;
  emit aboutToChange();
  std::unique_ptr<State::Sound> old = std::move(d_->stream);
  bool renderInFlight = false;
  quint64 renderNumber = 0;
  {
    const std::lock_guard guard(d_->lock);
    d_->streamSamples = nullptr;
    d_->streamLength = 0;
    d_->streamIndex = 0;
    d_->streamEnded = false;
    renderInFlight = d_->rendersStarted != d_->rendersFinished;
    renderNumber = d_->rendersStarted;
    if (renderInFlight) d_->retiredWaiting = true;
  }
  if (renderInFlight) d_->retired.push_back(State::Retired{renderNumber, 0, std::move(old)});
}

bool Mixer::isStreamPlaying() const {
  const std::lock_guard guard(d_->lock);
  return d_->streamSamples != nullptr && !d_->streamEnded;
}

qint64 Mixer::streamPosition() const {
  const std::lock_guard guard(d_->lock);
  return d_->streamIndex;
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

  quint64 streamEnded = 0;
  {
    const std::lock_guard guard(d_->lock);
    if (d_->streamSamples != nullptr && d_->streamEnded) {
      streamEnded = d_->streamId;
      d_->streamSamples = nullptr;
      d_->streamLength = 0;
      d_->streamIndex = 0;
      d_->streamEnded = false;
    }
  }
  // Nothing reads the stream's data once it has ended.
  if (streamEnded != 0) d_->stream.reset();

  const std::vector<MixerSoundHandle> ended = std::exchange(d_->endedSounds, {});
  const QPointer<Mixer> self(this);
  if (streamEnded != 0) {
    emit this->streamEnded(streamEnded);
    if (!self) return;
  }
  for (const MixerSoundHandle sound : ended) {
    // A listener may free sounds, or the mixer, while it is told.
    if (!self) return;
    if (d_->sounds.contains(sound)) emit soundEnded(sound);
  }
}

}  // namespace voxpile
