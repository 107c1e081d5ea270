// How hard a training session is: speed of the callers, band noise, fading and pile-up size.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace voxpile {

class TrainingDifficulty {
 public:
  enum Level { Beginner, Standard, Advanced };

  constexpr TrainingDifficulty() = default;
  constexpr TrainingDifficulty(Level level) : level_(level) {}  // NOLINT: implicit by design

  // All difficulties in menu order: beginner, standard, advanced.
  static QList<TrainingDifficulty> values();
  // The difficulty whose id equals `id` exactly; standard for any other text and for a null text.
  static TrainingDifficulty fromId(QStringView id);

  constexpr Level level() const { return level_; }
  // Stored in setting_difficulty and in reviews: "beginner", "standard", "advanced".
  QString id() const;
  // Menu text: "Beginner", "Standard", "Advanced".
  QString label() const;

  // Speed-up factor of the other stations' audio; at most 1.001 leaves it unchanged.
  double tempo() const;
  // Volume of the looping band-noise bed.
  double noiseBedVolume() const;
  // Average static crashes per second in the generated noise bed.
  double crashRate() const;
  // Band-limited noise mixed into each received signal; 0 means none.
  double signalNoise() const;
  // Depth of the fading applied to received signals.
  double qsbDepth() const;
  // Frequency of that fading, in hertz.
  double qsbRate() const;
  // Additional callers in a pile-up.
  int extraCallers() const;
  // Samples at 24 kHz between the starts of successive pile-up callers.
  int pileupStagger() const;
  // Where the signal-to-noise ratio of the band's stations centres, in dB over the receiver's
  // passband, when the session sounds like a band.
  double bandSignalToNoiseDb() const;

  friend constexpr bool operator==(TrainingDifficulty, TrainingDifficulty) = default;

 private:
  Level level_ = Standard;
};

}  // namespace voxpile
