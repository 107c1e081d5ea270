// The choice of a session's two practice seeds from what the operator set.
#pragma once

#include <QtGlobal>
#include <optional>

namespace voxpile {

struct PracticeSeedPair {
  qint64 questionSeed = 0;
  qint64 audioSeed = 0;

  friend bool operator==(const PracticeSeedPair&, const PracticeSeedPair&) = default;
};

struct PracticeSeedSettings {
  std::optional<qint64> pendingQuestionSeed;
  bool lockQuestionSeed = false;
  std::optional<qint64> storedQuestionSeed;
  std::optional<qint64> pendingAudioSeed;
  bool lockAudioSeed = false;
  std::optional<qint64> storedAudioSeed;
};

// Question seed: the pending one; else the stored one when locked and present; else the low 31
// bits of nowMicros (microseconds since the epoch). Audio seed: the pending one; else the stored
// one when locked and present; else the question seed. The caller then removes both pending
// seeds and stores the chosen pair.
PracticeSeedPair choosePracticeSeeds(std::optional<qint64> pendingQuestionSeed,
                                     bool lockQuestionSeed,
                                     std::optional<qint64> storedQuestionSeed,
                                     std::optional<qint64> pendingAudioSeed, bool lockAudioSeed,
                                     std::optional<qint64> storedAudioSeed, qint64 nowMicros);
PracticeSeedPair choosePracticeSeeds(const PracticeSeedSettings& settings, qint64 nowMicros);

}  // namespace voxpile
