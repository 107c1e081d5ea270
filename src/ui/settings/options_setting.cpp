/*
 * Builds the card's controls and ties them to an options cubit and to the settings. A picked mode,
 * difficulty or phonic type, a typed duration and a moved volume go to the cubit, whose changed
 * signal comes back through show(), so the dropdowns and the slider follow the cubit's state. The
 * voice switch, its subtitle and the practice seed text bypass the cubit: they are read straight
 * from the settings when the controls are made and again in reload(). The dialogs are opened from
 * here but do their work on their own.
 */
#include "ui/settings/options_setting.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "contest_run/push_to_talk_key.h"
#include "settings/app_settings.h"
#include "ui/dialogs/key_bindings_dialog.h"
#include "ui/dialogs/practice_seed_dialog.h"
#include "ui/widgets/formatted_line_edit.h"
#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

constexpr int kSpacing = theme::metrics::kSpacingMedium;
constexpr int kIconSize = 20;

// A text button of the card, lined up at the left by the style sheet.
QPushButton* textButton(SettingIcon icon, const QString& text, QWidget* parent) {
  // Maximum keeps the button no wider than its content, so it does not stretch across the column.
  // The "variant" property is there for the style sheet to select on.
  auto* button = new QPushButton(settingIcon(icon, theme::kPrimary), text, parent);
  button->setProperty("variant", QStringLiteral("text"));
  button->setIconSize(QSize(kIconSize, kIconSize));
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  return button;
}

}  // namespace

// The cubit's initialiser dereferences duration_, so duration_ has to stay declared before cubit_
// in the class. The steps of the body depend on each other too: createButtons() makes the buttons
// that are marked and laid out below, and show() comes last because it looks up entries that
// setUpFields() added.
OptionsSetting::OptionsSetting(AppSettings& settings, ShowToast showToast, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      duration_(new FormattedLineEdit),
      cubit_(new detail::OptionsCubit(settings, *duration_, std::move(showToast), this)),
      mode_(new Dropdown),
      difficulty_(new Dropdown),
      phonic_(new Dropdown),
      volume_(new VolumeSlider(this)) {
  setObjectName(QStringLiteral("optionsSetting"));
  setUpFields();
  createButtons();
  // The history and progress buttons and the voice switch are left out of the marking on purpose
  // of use: voice mode has to stay usable during a session.
  for (QWidget* control : {static_cast<QWidget*>(mode_), static_cast<QWidget*>(duration_),
                           static_cast<QWidget*>(difficulty_), static_cast<QWidget*>(phonic_),
                           static_cast<QWidget*>(volume_), static_cast<QWidget*>(keys_),
                           static_cast<QWidget*>(seed_)}) {
    markLocked(control);
  }
  markLocked(keyer_);
  layOut();
  connectControls();
  show(cubit_->state());
}

// Each entry carries an id or index as item data beside its label. show() finds entries by that
// data and the activated handlers read it back, so all three places must agree on the same kind of
// value.
void OptionsSetting::setUpFields() {
  for (const TrainingMode mode : TrainingMode::values()) mode_->addItem(mode.label(), mode.id());
  for (const TrainingDifficulty difficulty : TrainingDifficulty::values()) {
    difficulty_->addItem(difficulty.label(), difficulty.id());
  }
  phonic_->addItem(QStringLiteral("Standard"), phonicTypeIndex(PhonicType::Standard));
  phonic_->addItem(QStringLiteral("Location"), phonicTypeIndex(PhonicType::Location));
  phonic_->addItem(QStringLiteral("Mixed"), phonicTypeIndex(PhonicType::Mixed));
  mode_->setObjectName(QStringLiteral("trainingMode"));
  difficulty_->setObjectName(QStringLiteral("difficulty"));
  phonic_->setObjectName(QStringLiteral("phonicType"));
  duration_->setObjectName(QStringLiteral("duration"));
  duration_->setAccessibleName(QStringLiteral("Practice duration in minutes"));
  // The pattern lets digits through only, so no sign or decimal point. The upper limit of 120
  // minutes is not checked here but in the cubit's setDuration().
  duration_->setFormatters(
      {std::make_shared<FilteringTextInputFormatter>(QStringLiteral("[0-9]"))});
  duration_->setInputMethodHints(Qt::ImhDigitsOnly);
  volume_->setObjectName(QStringLiteral("volume"));
}

void OptionsSetting::createButtons() {
  keys_ = textButton(SettingIcon::Keyboard, QStringLiteral("Customize function keys"), this);
  seed_ = textButton(SettingIcon::Dice, practiceSeedText(settings_), this);
  history_ = textButton(SettingIcon::History, QStringLiteral("Review past sessions"), this);
  keys_->setObjectName(QStringLiteral("keyBindingsButton"));
  keyer_ = textButton(SettingIcon::Microphone, QStringLiteral("Voice keyer"), this);
  keyer_->setObjectName(QStringLiteral("voiceKeyerButton"));
  keyer_->setAccessibleDescription(QStringLiteral("Record your own messages for the function keys"));
  // An explicit hide() holds even when the card itself is shown, so the button stays out of sight
  // until setVoiceKeyerServices() shows it.
  keyer_->hide();
  seed_->setObjectName(QStringLiteral("practiceSeedButton"));
  history_->setObjectName(QStringLiteral("pastSessionsButton"));
  progress_ = textButton(SettingIcon::Chart, QStringLiteral("Progress"), this);
  progress_->setObjectName(QStringLiteral("progressButton"));
  progress_->setToolTip(
      QStringLiteral("Your rates and accuracy over all sessions, and what you mishear"));
  voice_ = new SwitchRow(QStringLiteral("Voice mode"), voiceModeSubtitle(settings_), this);
  voice_->setObjectName(QStringLiteral("voiceMode"));
  // Set before connectControls() runs, so the initial state is not reported as a flip by the
  // operator.
  voice_->setChecked(settings_.voiceMode());
}

void OptionsSetting::layOut() {
  const FieldSurface card = FieldSurface::ContainerHighest;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* firstRow = new QHBoxLayout;
  firstRow->setSpacing(kSpacing);
  firstRow->addWidget(new OutlinedField(QStringLiteral("Training mode"), mode_, card, this), 1);
  firstRow->addWidget(new OutlinedField(QStringLiteral("Duration (min)"), duration_, card, this),
                      1);
  column->addLayout(firstRow);
  column->addSpacing(kSpacing);
  column->addWidget(new OutlinedField(QStringLiteral("Difficulty"), difficulty_, card, this));
  column->addSpacing(kSpacing);
  column->addWidget(new OutlinedField(QStringLiteral("Phonic type"), phonic_, card, this));
  column->addSpacing(theme::metrics::kSpacingExtraSmall);
  column->addWidget(volume_);
  column->addSpacing(theme::metrics::kSpacingExtraSmall);
  for (QPushButton* button : {keys_, seed_}) column->addWidget(button, 0, Qt::AlignLeft);
  auto* historyRow = new QHBoxLayout;
  historyRow->setSpacing(theme::metrics::kSpacingExtraSmall);
  historyRow->addWidget(history_);
  historyRow->addWidget(progress_);
  historyRow->addStretch(1);
  column->addLayout(historyRow);
  // The insertions are placed relative to widgets already in the column, since spacings take up an
  // index too. The keyer button lands between the function keys and the seed button.
  column->insertWidget(column->indexOf(keys_) + 1, keyer_, 0, Qt::AlignLeft);
  // With the volume slider at index 6, the switch goes in at 7; the spacing inserted next takes 7
  // and moves the switch to 8. The spacing added earlier after the slider now separates the switch
  // from the buttons.
  column->insertWidget(column->indexOf(volume_) + 1, voice_);
  column->insertSpacing(column->indexOf(voice_), theme::metrics::kSpacingExtraSmall);
}

void OptionsSetting::connectControls() {
  // activated fires only when the user picks an entry, so a selection made by show() does not come
  // back here as a change.
  connect(mode_, &QComboBox::activated, this, [this](int index) {
    cubit_->setMode(TrainingMode::fromId(mode_->itemData(index).toString()));
  });
  connect(difficulty_, &QComboBox::activated, this, [this](int index) {
    cubit_->setDifficulty(TrainingDifficulty::fromId(difficulty_->itemData(index).toString()));
  });
  connect(phonic_, &QComboBox::activated, this, [this](int index) {
    cubit_->setPhonic(phonicTypeFromIndex(phonic_->itemData(index).toLongLong()));
  });
  // textEdited is not emitted for setText(), so text the cubit writes into the field does not run
  // setDuration() again.
  connect(duration_, &QLineEdit::textEdited, cubit_, &detail::OptionsCubit::setDuration);
  connect(volume_, &VolumeSlider::volumeChanged, cubit_, &detail::OptionsCubit::setVolume);
  connect(cubit_, &detail::OptionsCubit::changed, this, &OptionsSetting::show);
  connect(keys_, &QPushButton::clicked, this, [this] { openKeyBindingsDialog(); });
  connect(seed_, &QPushButton::clicked, this, [this] { openPracticeSeedDialog(); });
  connect(keyer_, &QPushButton::clicked, this, [this] { openVoiceKeyerDialog(); });
  connect(history_, &QPushButton::clicked, this, &OptionsSetting::pastSessionsRequested);
  connect(progress_, &QPushButton::clicked, this, &OptionsSetting::progressRequested);
  // Nothing is stored here. Whoever handles voiceModeToggled has to store the flag, because the
  // next reload() sets the switch back to the stored value.
  connect(voice_, &SwitchRow::toggled, this, [this](bool on) {
    voice_->setChecked(on);
    emit voiceModeToggled(on);
  });
}

QString OptionsSetting::practiceSeedText(const AppSettings& settings) {
  const QString summary = settings.practiceSeedSummary();
  if (summary.isEmpty()) return QStringLiteral("Practice seed");
  return QStringLiteral("Practice seed: ") + summary;
}

void OptionsSetting::showVoiceMode(bool on) {
  if (voice_->isChecked() != on) voice_->setChecked(on);
}

QString OptionsSetting::voiceModeSubtitle(const AppSettings& settings) {
  return QStringLiteral("Hold %1 and speak: the call, the report, thank you, CQ, again")
      .arg(usablePushToTalkKey(settings.pushToTalkKey()));
}

void OptionsSetting::reload() {
  cubit_->reload();
  voice_->setSubtitle(voiceModeSubtitle(settings_));
  showVoiceMode(settings_.voiceMode());
  const QString seedText = practiceSeedText(settings_);
  if (seed_->text() != seedText) seed_->setText(seedText);
}

KeyBindingsDialog* OptionsSetting::openKeyBindingsDialog() {
  auto* dialog = new KeyBindingsDialog(settings_, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The subtitle names the push-to-talk key, which may have been rebound in the dialog. The seed
  // dialog has no such connection; its button text is refreshed by reload().
  connect(dialog, &QDialog::accepted, this,
          [this] { voice_->setSubtitle(voiceModeSubtitle(settings_)); });
  // open() returns at once while the dialog is still up. The returned pointer dangles once the
  // dialog has closed and been deleted, so callers must not keep it.
  dialog->open();
  return dialog;
}

PracticeSeedDialog* OptionsSetting::openPracticeSeedDialog() {
  auto* dialog = new PracticeSeedDialog(settings_, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

void OptionsSetting::setVoiceKeyerServices(VoiceKeyerServices services) {
  // The services are stored before the button appears, so a click always finds them. A second call
  // replaces the earlier set.
  keyerServices_.emplace(std::move(services));
  keyer_->show();
}

VoiceKeyerDialog* OptionsSetting::openVoiceKeyerDialog() {
  // Covers direct calls made before the services were set; the result is then null and no dialog
  // opens.
  if (!keyerServices_) return nullptr;
  auto* dialog = new VoiceKeyerDialog(*keyerServices_, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

void OptionsSetting::show(const detail::Options& options) {
  const auto select = [](Dropdown* dropdown, const QVariant& value) {
    // findData() gives -1 for a value without an entry, and setting that index leaves the dropdown
    // with nothing selected.
    const int index = dropdown->findData(value);
    if (index == dropdown->currentIndex()) return;
    // Keeps listeners of the dropdown's index signals from taking this update for a new choice.
    const QSignalBlocker block(dropdown);
    dropdown->setCurrentIndex(index);
  };
  select(mode_, options.mode.id());
  select(difficulty_, options.difficulty.id());
  select(phonic_, phonicTypeIndex(options.phonicType));
  // A drill plans its own difficulty from the operator's mistakes.
  difficulty_->setToolTip(options.mode.isDrill()
                              ? QStringLiteral("A drill runs at the difficulty it plans from your "
                                               "mistakes; this one when there is nothing to drill.")
                              : QString());
  // Each volume change during a drag can return here through the cubit; setting the slider then
  // would interfere with the operator's hand. The duration is not shown here because the cubit
  // looks after that field's text.
  if (!volume_->isDragging()) volume_->setVolume(options.volume);
}

}  // namespace voxpile
