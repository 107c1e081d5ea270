/*
 * Goes through the private constructor; tempo, noise and pile-up figures are not copied but asked
 * of the stored difficulty later.
 */
#include "training/audio_training_profile.h"

namespace voxpile {

AudioTrainingProfile AudioTrainingProfile::fromDifficulty(qint64 audioSeed,
                                                          TrainingDifficulty difficulty,
                                                          double volume, BandConditions band) {
  return AudioTrainingProfile(audioSeed, difficulty, volume, band);
}

}  // namespace voxpile
