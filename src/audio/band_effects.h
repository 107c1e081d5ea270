// How the stations of one session sound on a band: each with its own voice, strength, mistuning,
// fading and reply delay, all drawn from the session's audio seed and the station's callsign, so
// a station sounds the same every time it calls and a replay sounds the same as the session.
// The operator's own transmissions get a transmitter's band limit instead.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "audio/mixer_shaping.h"
#include "audio/voice_transform.h"
#include "common/session_random.h"
#include "training/band_conditions.h"
#include "training/training_difficulty.h"

namespace voxpile {

// One station as this session's band carries it.
struct StationSound {
  VoiceShape voice;         // pitch and vocal tract; the time scale follows the tempo
  double levelDb = 0.0;     // strength against the difficulty's centre
  double mistuneHz = 0.0;   // how far off the operator's receiver it sits
  int replyDelayMs = 0;     // how long it takes to answer
  double qsbRateHz = 0.0;   // its own fading pace
  double qsbPhase = 0.0;    // where its fading starts, radians

  friend bool operator==(const StationSound&, const StationSound&) = default;
};

// A transmission ready for the receiver: what is heard, and the delay before it from the moment
// the operator stopped talking.
struct ReceivedClip {
  QByteArray pcm;
  int replyDelayMs = 0;
};

// One caller of a transmission: the clip in its own accent and its callsign.
struct CallerClip {
  QByteArray clip;
  QString callsign;
};

class BandEffects {
 public:
  // Clips reach the mixer this far below full scale, so the strongest stations and a pile-up
  // fit 16 bits; the receiver brings them back up (receiverGain) before its limiter.
  static constexpr double kHeadroom = 0.25;
  // Strength of the stations around the centre when the signals spread, in dB.
  static constexpr double kWeakestDb = -12.0;
  static constexpr double kStrongestDb = 10.0;
  static constexpr double kMaxMistuneHz = 150.0;
  static constexpr int kMinReplyDelayMs = 200;
  static constexpr int kMaxReplyDelayMs = 800;
  // Another station's speech under a transmission (QRM): how often, and how far below the
  // centre strength.
  static constexpr double kQrmChance = 0.4;
  static constexpr double kQrmLoudestDb = -15.0;
  static constexpr double kQrmWeakestDb = -30.0;

  BandEffects(qint64 audioSeed, TrainingDifficulty difficulty, BandConditions conditions,
              double volume = 1.0);

  // The station's sound: the same for the same seed and callsign, whatever came before.
  StationSound stationSound(const QString& callsign) const;

  // One station's transmission (PCM 24 kHz mono 16-bit, as loaded) as the receiver hears it.
  ReceivedClip receive(const QByteArray& clip, const QString& callsign);
  // Several stations at once: each in its own voice and strength, starting after its own reply
  // delay; the result starts with the quickest. With QRM, now and then another station heard
  // earlier bleeds through underneath, weak and sometimes off frequency.
  ReceivedClip receive(const QList<CallerClip>& callers);
  // The operator's own transmission: band-limited like a transmitter, faded at its edges.
  QByteArray transmit(const QByteArray& clip) const;

  // The looping noise bed of the band (static crashes only with QRN) and the volume that puts it
  // at the difficulty's signal-to-noise ratio under a station of centre strength.
  QByteArray noiseBedPcm() const;
  double noiseBedVolume() const;
  // How the mixer is to shape the session's sound.
  MixerShaping mixerShaping() const;

  const BandConditions& conditions() const { return conditions_; }

 private:
  std::vector<float> shape(const QByteArray& clip, const QString& callsign,
                           const StationSound& sound);
  // Mixes another station's earlier transmission into `mix` now and then (QRM), and keeps
  // `heard` as material for later.
  void addQrm(std::vector<float>& mix, const CallerClip& heard);

  qint64 audioSeed_;
  TrainingDifficulty difficulty_;
  BandConditions conditions_;
  double volume_;
  // Where each station's fading stands after its last transmission.
  QHash<QString, double> qsbPhases_;
  // Draws for QRM, in the order of the transmissions.
  RandomStream qrmRandom_;
  // The last transmissions heard, as recorded: what may bleed through later.
  QList<CallerClip> recent_;
};

}  // namespace voxpile
