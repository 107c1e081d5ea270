/*
 * Keeps the training options in one state beside the settings: a setter writes its setting first,
 * then changes a copy of the state, and changed is emitted if the copy differs. reload() goes the
 * other way and acts only when what it reads from the settings differs from the state. The text of
 * the duration field is handled apart from the state, since it may be empty or too large while the
 * user types.
 */
#include "ui/settings/options_cubit.h"

#include <QEvent>
#include <algorithm>
#include <limits>

#include "settings/app_settings.h"

namespace voxpile {

namespace detail {

namespace {

// The typed duration in minutes; none for an empty text. All digits that overflow are a number
// far over the limit, not nothing.
std::optional<qint64> parseDuration(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  // ok is false both for text that is no number and for a number that overflows. A row of twenty
  // nines passes the digit check below and gives the largest qint64, while "12a" gives none.
  const qint64 number = trimmed.toLongLong(&ok);
  if (ok) return number;
  const bool digits =
      std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  if (digits) return std::numeric_limits<qint64>::max();
  return std::nullopt;
}

}  // namespace

OptionsCubit::OptionsCubit(AppSettings& settings, QLineEdit& durationField, ShowToast showToast,
                           QObject* parent)
    : QObject(parent),
      settings_(settings),
      durationField_(&durationField),
      showToast_(std::move(showToast)),
      state_(read(settings)) {
  durationField_->setText(QString::number(state_.duration));
  durationField_->installEventFilter(this);
}

OptionsCubit::~OptionsCubit() {
  if (durationField_ != nullptr) durationField_->removeEventFilter(this);
}

Options OptionsCubit::read(const AppSettings& settings) {
  Options options;
  options.mode = TrainingMode::fromId(settings.contestModeId());
  // Keeps the state within range even if the stored number is not: a stored -5 reads as 0.
  options.duration =
      std::clamp<qint64>(settings.contestDuration(), 0, AppSettings::kMaxContestDurationMinutes);
  options.phonicType = phonicType(settings);
  options.difficulty = TrainingDifficulty::fromId(settings.difficultyId());
  options.volume = settings.audioVolume();
  return options;
}

void OptionsCubit::setMode(std::optional<TrainingMode> mode) {
  // An empty choice changes neither the setting nor the state.
  if (!mode) return;
  settings_.setContestModeId(mode->id());
  Options next = state_;
  next.mode = *mode;
  setState(next);
}

void OptionsCubit::setDifficulty(std::optional<TrainingDifficulty> difficulty) {
  if (!difficulty) return;
  settings_.setDifficultyId(difficulty->id());
  Options next = state_;
  next.difficulty = *difficulty;
  setState(next);
}

void OptionsCubit::setPhonic(std::optional<PhonicType> phonic) {
  if (!phonic) return;
  setPhonicType(settings_, *phonic);
  Options next = state_;
  next.phonicType = *phonic;
  setState(next);
}

void OptionsCubit::setVolume(double volume) {
  settings_.setAudioVolume(volume);
  Options next = state_;
  next.volume = volume;
  setState(next);
}

void OptionsCubit::setDuration(const QString& text) {
  const std::optional<qint64> number = parseDuration(text);
  const qint64 max = AppSettings::kMaxContestDurationMinutes;
  const bool tooLong = number && *number > max;
  if (tooLong && showToast_) {
    showToast_(ToastKind::Warning, QStringLiteral("Max duration is 120 minutes"),
               kMaxDurationToastMs);
  }
  // Text without a number counts as 0, and a negative number is raised to 0.
  const qint64 duration = std::clamp<qint64>(number.value_or(0), 0, max);
  settings_.setContestDuration(duration);
  Options next = state_;
  next.duration = duration;
  setState(next);
  // Only an entry over the limit is rewritten. A cleared field stores 0 but stays empty, so that a
  // new number can be typed; the 0 appears when the field loses the focus.
  if (tooLong && durationField_ != nullptr) {
    const QString shown = QString::number(duration);
    durationField_->setText(shown);
    durationField_->setCursorPosition(int(shown.size()));
  }
}

void OptionsCubit::reload() {
  const Options stored = read(settings_);
  if (stored == state_) return;
  const bool durationChanged = stored.duration != state_.duration;
  setState(stored);
  // Text that already means the stored number is left as typed: "010" stays for 10, and an empty
  // field for 0.
  if (durationChanged && durationField_ != nullptr &&
      parseDuration(durationField_->text()).value_or(0) != stored.duration) {
    durationField_->setText(QString::number(stored.duration));
  }
}

bool OptionsCubit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == durationField_ && event->type() == QEvent::FocusOut) handleDurationFocusChange();
  // The base filter lets the event through, so the field still does its own focus-out work.
  return QObject::eventFilter(watched, event);
}

void OptionsCubit::handleDurationFocusChange() {
  if (durationField_ == nullptr || durationField_->hasFocus()) return;
  if (!durationField_->text().isEmpty()) return;
  durationField_->setText(QString::number(state_.duration));
}

void OptionsCubit::setState(const Options& options) {
  if (options == state_) return;
  // Assigned before the signal, so that code run by it meets the new options; a nested call with
  // the same options then stops at the check above.
  state_ = options;
  emit changed(state_);
}

}  // namespace detail

}  // namespace voxpile
