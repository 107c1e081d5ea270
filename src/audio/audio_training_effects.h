// The effect chain that makes a calling station's clip sound like it came over the band: faster
// delivery (tempo), slow fading (QSB), band-limited noise inside the signal and the operator's
// volume. One chain lives for one session; its fading phase, noise filter and random stream run on
// from clip to clip, so the same clips in the same order always sound the same.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

#include "audio/ssb_noise_shaper.h"
#include "training/audio_training_profile.h"
#include "common/session_random.h"

namespace voxpile {

// The clip resampled by `factor` with linear interpolation: shorter and higher in pitch. A factor
// of at most 1.001 returns a copy; a non-empty clip never becomes empty.
QByteArray resampleByTempo(const QByteArray& clip, double factor);

class AudioTrainingEffects {
 public:
  // What the chain does to each clip; normally taken from a profile.
  struct Parameters {
    double tempo = 1.0;
    double qsbDepth = 0.0;
    double qsbRate = 0.0;
    double signalNoise = 0.0;
    double volume = 1.0;

    static Parameters fromProfile(const AudioTrainingProfile& profile);
  };

  explicit AudioTrainingEffects(const AudioTrainingProfile& profile);
  AudioTrainingEffects(const Parameters& parameters, qint64 audioSeed);

  // A new processed clip; an empty clip is returned as it is.
  QByteArray apply(const QByteArray& clip);

  const Parameters& parameters() const { return parameters_; }
  // Fading phase in radians, in [0, 2 pi); where the next clip's fading starts.
  double qsbPhase() const { return qsbPhase_; }

 private:
  Parameters parameters_;
  SessionRandom random_;
  // Present only when the signal noise is switched on.
  std::optional<SsbNoiseShaper> shaper_;
  double qsbPhase_ = 0.0;
};

}  // namespace voxpile
