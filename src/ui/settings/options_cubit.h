// The state of the "Options" card: how the next session is trained, as stored.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <optional>

#include "audio/phonic_type.h"
#include "training/training_difficulty.h"
#include "training/training_mode.h"
#include "ui/widgets/settings_hooks.h"

namespace voxpile {

class AppSettings;

namespace detail {

// What the Options card shows.
struct Options {
  TrainingMode mode;
  qint64 duration = 0;  // minutes, 0 to 120
  PhonicType phonicType = PhonicType::Standard;
  TrainingDifficulty difficulty;
  double volume = 1.0;  // 1.0 is 100 percent

  friend bool operator==(const Options&, const Options&) = default;
};

// The state of the Options card. Each operation stores first, then replaces its own field. It
// also looks after the duration field (`durationField`, which must outlive it): it rewrites the
// text of a refused duration and refills an emptied field when it loses the focus.
class OptionsCubit : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kMaxDurationToastMs = 2000;

  OptionsCubit(AppSettings& settings, QLineEdit& durationField, ShowToast showToast,
               QObject* parent = nullptr);
  ~OptionsCubit() override;

  const Options& state() const { return state_; }
  // The stored options, with the defaults of absent or unknown values.
  static Options read(const AppSettings& settings);

  void setMode(std::optional<TrainingMode> mode);
  void setDifficulty(std::optional<TrainingDifficulty> difficulty);
  void setPhonic(std::optional<PhonicType> phonicType);
  // Stores the volume kept within 0.2 to 1.2; the state takes it as given.
  void setVolume(double volume);
  // The duration typed: none or unparsable is 0; over 120 warns, is stored as 120 and replaces
  // the text.
  void setDuration(const QString& text);
  // Takes the stored options that differ from the state (changed elsewhere); a changed duration
  // also replaces the field's text.
  void reload();

 signals:
  void changed(const voxpile::detail::Options& options);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void handleDurationFocusChange();
  void setState(const Options& options);

  AppSettings& settings_;
  QPointer<QLineEdit> durationField_;
  ShowToast showToast_;
  Options state_;
};

}  // namespace detail
}  // namespace voxpile
