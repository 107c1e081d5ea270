// What the audio effects of one session need: the audio seed, the difficulty, the volume and the
// band conditions.
#pragma once

#include <QtGlobal>

#include "training/band_conditions.h"
#include "training/training_difficulty.h"

namespace voxpile {

class AudioTrainingProfile {
 public:
  // Keeps all of them unchanged; `volume` is setting_audio_volume (1.0 = as recorded). Without
  // band conditions the session sounds plain.
  static AudioTrainingProfile fromDifficulty(qint64 audioSeed, TrainingDifficulty difficulty,
                                             double volume = 1.0,
                                             BandConditions band = BandConditions::allOff());

  qint64 audioSeed() const { return audioSeed_; }
  TrainingDifficulty difficulty() const { return difficulty_; }
  double volume() const { return volume_; }
  const BandConditions& bandConditions() const { return band_; }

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
  AudioTrainingProfile(qint64 audioSeed, TrainingDifficulty difficulty, double volume,
                       BandConditions band)
      : audioSeed_(audioSeed), difficulty_(difficulty), volume_(volume), band_(band) {}

  qint64 audioSeed_ = 0;
  TrainingDifficulty difficulty_;
  double volume_ = 1.0;
  BandConditions band_ = BandConditions::allOff();
};

}  // namespace voxpile
