/*
 * Renders a stretch of recorded mixer output again by running MixerPass over snapshots. The clips
 * have to be added first, since a snapshot names its sounds but holds no samples. render() begins
 * at the last usable snapshot at or before the stretch, mixes up to the stretch into a throwaway
 * buffer so that voices and filter arrive in the right state, and puts in each further snapshot
 * when its frame is reached.
 */
#include "audio/mixer_replay.h"

#include <QtEndian>
#include <algorithm>
#include <memory>

#include "audio/mixer_pass.h"

namespace voxpile {

// When the shaping filters but no filter was recorded, the filter's past is unknown, so such a
// state can only continue a render already under way.
bool isMixerStartingPoint(const MixerSnapshot& state) {
  return !state.shaping || !state.shaping->receiverFilter || state.receiverFilter.has_value();
}

void MixerReplay::addSound(MixerSoundHandle sound, const QByteArray& pcm) {
  // As the mixer converts a clip it is given.
  std::vector<float> samples(static_cast<std::size_t>(pcm.size() / 2));
  const char* bytes = pcm.constData();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Scales to the range from -1.0 up to just below 1.0: -32768 gives -1.0 and 16384 gives 0.5.
    samples[i] = static_cast<float>(qFromLittleEndian<qint16>(bytes + 2 * i)) / 32768.0f;
  }
  sounds_.insert(sound, std::move(samples));
}

bool MixerReplay::addSameSound(MixerSoundHandle sound, MixerSoundHandle earlier) {
  const auto found = sounds_.constFind(earlier);
  if (found == sounds_.constEnd()) return false;
  // Copied out first, because the insertion can move the stored entries and leave the iterator
  // invalid.
  std::vector<float> samples = *found;
  sounds_.insert(sound, std::move(samples));
  return true;
}

std::vector<float> MixerReplay::render(std::span<const MixerSnapshot> states, qint64 from,
                                       qint64 to) const {
  if (to <= from) return {};
  std::size_t first = states.size();
  // Relies on the states being in frame order, as it stops at the first one past the start.
  for (std::size_t i = 0; i < states.size() && states[i].frame <= from; ++i) {
    if (isMixerStartingPoint(states[i])) first = i;
  }
  if (first == states.size()) {
    throw MixerReplayError("no recorded state to start the stretch from");
  }
  const int rate = states[first].sampleRate;
  auto pass = std::make_unique<MixerPass>();

  // Puts the state back as the live render had it when it started.
  const auto restore = [&](const MixerSnapshot& state, bool first) {
    // A later state without a filter leaves the pass's own filter running; overwriting it would
    // lose its past and could be heard as a seam.
    if (first || state.receiverFilter) {
      pass->restore(state.shaping, state.receiverFilter);
    }
    pass->prepare(state.shaping, state.sampleRate);
    pass->count = state.count;
    for (int i = 0; i < state.count; ++i) {
      MixerVoiceCopy copy = state.voices[static_cast<std::size_t>(i)];
      const auto found = sounds_.constFind(copy.voice.sound);
      // The pass reads up to the recorded length, so a clip of another size is refused like a
      // missing one.
      if (found == sounds_.constEnd() ||
          static_cast<qint64>(found->size()) != copy.voice.length) {
        throw MixerReplayError("the clip of a recorded voice is missing");
      }
      copy.voice.samples = found->data();
      pass->copies[static_cast<std::size_t>(i)] = copy;
    }
  };

  std::vector<float> out(static_cast<std::size_t>(to - from));
  std::vector<float> discard;
  qint64 at = states[first].frame;
  restore(states[first], true);
  std::size_t next = first + 1;
  // With states at frames 0 and 1000 and a stretch from 600 to 2000, it mixes 600 frames to
  // discard, 400 into the output, restores the second state and mixes the last 1000.
  while (at < to) {
    while (next < states.size() && states[next].frame <= at) restore(states[next++], false);
    qint64 until = to;
    if (at < from) until = from;
    if (next < states.size()) until = std::min(until, states[next].frame);
    // The cap of 1,048,576 frames keeps the count within int and bounds the throwaway buffer.
    const auto frames = static_cast<int>(std::min<qint64>(until - at, 1 << 20));
    float* target = nullptr;
    if (at >= from) {
      target = out.data() + (at - from);
    } else {
      discard.resize(static_cast<std::size_t>(frames));
      target = discard.data();
    }
    pass->mix(target, frames, 1, rate);
    at += frames;
  }
  return out;
}

}  // namespace voxpile
