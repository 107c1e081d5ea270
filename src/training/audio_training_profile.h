// What the audio effects of one session need: the audio seed, the difficulty and the volume.
#pragma once

#include <QtGlobal>

#include "training/training_difficulty.h"

namespace voxpile {

class AudioTrainingProfile {
 public:
  // Keeps all three unchanged; `volume` is setting_audio_volume (1.0 = as recorded).
  static AudioTrainingProfile fromDifficulty(qint64 audioSeed, TrainingDifficulty difficulty,
                                             double volume = 1.0);

  qint64 audioSeed() const { return audioSeed_; }
  TrainingDifficulty difficulty() const { return difficulty_; }
  double volume() const { return volume_; }

  double tempo() const { return difficulty_.tempo(); }
  double noiseBedVolume() const { return difficulty_.noiseBedVolume(); }
  double crashRate() const { return difficulty_.crashRate(); }
  double signalNoise() const { return difficulty_.signalNoise(); }
  double qsbDepth() const { return difficulty_.qsbDepth(); }
  double qsbRate() const { return difficulty_.qsbRate(); }
  int extraCallers() const { return difficulty_.extraCallers(); }
  int pileupStagger() const { return difficulty_.pileupStagger(); }

  friend bool operator==(const AudioTrainingProfile&, const AudioTrainingProfile&) = default;

 private:
  AudioTrainingProfile(qint64 audioSeed, TrainingDifficulty difficulty, double volume)
      : audioSeed_(audioSeed), difficulty_(difficulty), volume_(volume) {}

  qint64 audioSeed_ = 0;
  TrainingDifficulty difficulty_;
  double volume_ = 1.0;
};

}  // namespace voxpile
