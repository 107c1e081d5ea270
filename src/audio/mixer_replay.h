// A stretch of a recorded mixer rendered again offline, to the sample: the recorded state at the
// stretch's start is put back into a mixing pass of its own, and every later recorded state is
// put back at the frame where the live mixer started from it, so the same pass over the same
// clips gives what the live mixer gave.
#pragma once

#include <QByteArray>
#include <QHash>
#include <span>
#include <stdexcept>
#include <vector>

#include "audio/mixer.h"

namespace voxpile {

class MixerReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MixerReplay {
 public:
  // The clip the live mixer knew as `sound` (PCM as createSound took it).
  void addSound(MixerSoundHandle sound, const QByteArray& pcm);
  bool hasSound(MixerSoundHandle sound) const { return sounds_.contains(sound); }
  // `sound` played the same clip as `earlier`, which was added; false when it was not.
  bool addSameSound(MixerSoundHandle sound, MixerSoundHandle earlier);

  // Frames [from, to) mono at the recording's rate. `states` are in frame order; the first used
  // is the last at or before `from` from which the receiver can start (its filter state is
  // there, or the receiver filters nothing). Throws MixerReplayError when there is none, or a
  // playing voice's clip was not added.
  std::vector<float> render(std::span<const MixerSnapshot> states, qint64 from, qint64 to) const;

 private:
  QHash<MixerSoundHandle, std::vector<float>> sounds_;
};

// A state from which the receiver can start rendering.
bool isMixerStartingPoint(const MixerSnapshot& state);

}  // namespace voxpile
