/*
 * Fills the contest dropdown and the operator's callsign and exchange inputs, and passes on what
 * the user picks or types to be stored at once. Contest and callsign go through their cubits,
 * whose changed signals come back to redraw the dropdown and rebuild the exchange inputs; an
 * exchange value is written to the settings by its own input. Edits are taken from activated and
 * textEdited, which do not fire when code sets an index or a text, so showing a stored value does
 * not store it again.
 */
#include "ui/settings/contest_settings.h"

#include <QVBoxLayout>

#include "contest_type/contest_definition.h"
#include "contest_type/contest_registry.h"
#include "contest_type/station_exchange.h"
#include "contest_type/station_exchange_settings.h"
#include "settings/app_settings.h"
#include "ui/settings/contest_setting_cubit.h"
#include "ui/settings/main_settings_cubit.h"
#include "ui/settings/station_callsign_cubit.h"
#include "ui/widgets/formatted_line_edit.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/upper_case_text_formatter.h"

namespace voxpile::detail {

namespace {

constexpr int kSpacing = theme::metrics::kSpacingMedium;
constexpr int kStationFontSize = 16;

// Giving the layout its parent installs it on that widget, and a widget holds one layout, so call
// this once per widget.
QVBoxLayout* stack(QWidget* parent) {
  auto* column = new QVBoxLayout(parent);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSpacing);
  return column;
}

}  // namespace

// --- ContestSettings -------------------------------------------------------------------------

ContestSettings::ContestSettings(ContestSettingCubit& cubit, QWidget* parent)
    : QWidget(parent), cubit_(cubit), name_(new Dropdown), exchange_(new QLineEdit) {
  // The id travels as item data: the connection below sends it to the cubit, and show() finds the
  // entry by it.
  for (const ContestDefinition* definition : ContestRegistry::all()) {
    name_->addItem(definition->name(), definition->id());
  }
  name_->setObjectName(QStringLiteral("contestName"));
  exchange_->setObjectName(QStringLiteral("contestExchange"));
  exchange_->setReadOnly(true);
  // Nothing to type here: Tab passes it by.
  exchange_->setFocusPolicy(Qt::NoFocus);
  markLocked(name_);
  markLocked(exchange_);

  QVBoxLayout* column = stack(this);
  column->addWidget(
      new OutlinedField(QStringLiteral("Name"), name_, FieldSurface::ContainerHighest, this));
  column->addWidget(new OutlinedField(QStringLiteral("Exchange"), exchange_,
                                      FieldSurface::ContainerHighest, this));

  connect(name_, &QComboBox::activated, this,
          [this](int index) { cubit_.changeContest(name_->itemData(index).toString()); });
  connect(&cubit_, &ContestSettingCubit::changed, this, &ContestSettings::show);
  show(cubit_.state());
}

void ContestSettings::show(const ContestDefinition& definition) {
  // findData gives -1 for an id that is not in the list, and setting that index leaves the
  // dropdown with nothing selected.
  const int index = name_->findData(definition.id());
  if (index != name_->currentIndex()) {
    const QSignalBlocker block(name_);
    name_->setCurrentIndex(index);
  }
  exchange_->setText(definition.exchangeLabel());
  // setText leaves the cursor at the end, which would scroll a long label to its tail; this shows
  // its beginning, and the tooltip holds the whole text.
  exchange_->setCursorPosition(0);
  exchange_->setToolTip(definition.exchangeLabel());
}

// --- StationExchangeFieldInput ---------------------------------------------------------------

StationExchangeFieldInput::StationExchangeFieldInput(const QString& contestId,
                                                     StationExchangeField field,
                                                     const QString& stationCallsign,
                                                     AppSettings& settings, const DxccManager& dxcc,
                                                     QWidget* parent)
    : QWidget(parent),
      contestId_(contestId),
      field_(std::move(field)),
      callsign_(stationCallsign),
      settings_(settings),
      dxcc_(dxcc),
      identity_(identity(contestId, field_.key(), stationCallsign)),
      lastStored_(storedValue()),
      edit_(new FormattedLineEdit) {
  edit_->setObjectName(QStringLiteral("stationExchange_") + field_.key());
  edit_->setFont(theme::monospaceFont(kStationFontSize));
  edit_->setFormatters(
      {std::make_shared<UpperCaseTextFormatter>(),
       std::make_shared<LengthLimitingTextInputFormatter>(kMaxLength),
       std::make_shared<FilteringTextInputFormatter>(
           field_.numeric() ? QStringLiteral("[0-9]") : QStringLiteral("[A-Za-z0-9]"))});
  if (field_.numeric()) edit_->setInputMethodHints(Qt::ImhDigitsOnly);
  edit_->setText(resolvedValue());
  markLocked(edit_);

  outlined_ = new OutlinedField(field_.label(), edit_, FieldSurface::ContainerHighest, this);
  showHelper();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(outlined_);

  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Set before the value is stored, so that a reload() caused by this very change finds nothing
    // new and leaves text and cursor alone. Trimmed because storedValue() trims too.
    lastStored_ = text.trimmed();
    setStationExchangeValue(settings_, contestId_, field_.key(), text);
  });
}

// Since the callsign is one of the parts, going from K1A to K1AB gives a new identity, and
// rebuildInputs() then replaces the input instead of keeping a default derived from the old
// callsign.
QString StationExchangeFieldInput::identity(const QString& contestId, const QString& fieldKey,
                                            const QString& stationCallsign) {
  return contestId + u'-' + fieldKey + u'-' + stationCallsign;
}

// A missing value and a blank one both come back as an empty string. The constructor calls this to
// initialise lastStored_, so settings_, contestId_ and field_ must stay declared before that
// member.
QString StationExchangeFieldInput::storedValue() const {
  return stationExchangeConfig(settings_, contestId_)[field_.key()].value_or(QString()).trimmed();
}

QString StationExchangeFieldInput::resolvedValue() const {
  return resolveExchangeValue(field_, stationExchangeConfig(settings_, contestId_), callsign_,
                              dxcc_)
      .value_or(QString());
}

// The field's own hint wins. Without one, an empty lastStored_ means that the text shown was not
// stored, so lastStored_ has to be up to date before this call.
void StationExchangeFieldInput::showHelper() {
  if (field_.hint()) {
    outlined_->setHelperText(field_.hint());
  } else if (lastStored_.isEmpty()) {
    outlined_->setHelperText(QStringLiteral("Default from callsign"));
  } else {
    outlined_->setHelperText(std::nullopt);
  }
}

void StationExchangeFieldInput::reload() {
  const QString stored = storedValue();
  if (stored == lastStored_) return;
  lastStored_ = stored;
  // Not simply the stored text: when the stored value was cleared elsewhere, this brings back the
  // one derived from the callsign.
  edit_->setText(resolvedValue());
  showHelper();
}

// --- StationSettings -------------------------------------------------------------------------

StationSettings::StationSettings(ContestSettingCubit& contest, StationCallsignCubit& callsign,
                                 MainSettingsCubit& running, AppSettings& settings,
                                 const DxccManager& dxcc, QWidget* parent)
    : QWidget(parent),
      contest_(contest),
      callsignCubit_(callsign),
      running_(running),
      settings_(settings),
      dxcc_(dxcc),
      callsign_(new FormattedLineEdit),
      inputsBox_(new QWidget(this)) {
  callsign_->setObjectName(QStringLiteral("stationCallsign"));
  callsign_->setFont(theme::monospaceFont(kStationFontSize));
  callsign_->setFormatters(
      {std::make_shared<UpperCaseTextFormatter>(),
       std::make_shared<LengthLimitingTextInputFormatter>(kMaxCallsignLength),
       std::make_shared<FilteringTextInputFormatter>(QStringLiteral("[A-Za-z0-9/]"))});
  callsign_->setText(callsignCubit_.state());
  markLocked(callsign_);

  QVBoxLayout* column = stack(this);
  column->addWidget(new OutlinedField(QStringLiteral("Callsign"), callsign_,
                                      FieldSurface::ContainerHighest, this));
  // rebuildInputs() casts this widget's layout to QVBoxLayout, so it has to be installed before
  // the first call.
  stack(inputsBox_);
  column->addWidget(inputsBox_);

  connect(callsign_, &QLineEdit::textEdited, &callsignCubit_,
          &StationCallsignCubit::onCallSignChange);
  connect(&callsignCubit_, &StationCallsignCubit::changed, this, [this](const QString& state) {
    // After typing, the field may already hold this text, and setting it again would throw the
    // cursor to the end.
    if (callsign_->text() != state) callsign_->setText(state);
    rebuildInputs();
  });
  connect(&contest_, &ContestSettingCubit::changed, this, &StationSettings::rebuildInputs);
  rebuildInputs();
}

QList<StationExchangeFieldInput*> StationSettings::exchangeInputs() const {
  QList<StationExchangeFieldInput*> inputs;
  for (const auto& input : inputs_) {
    if (input) inputs.append(input);
  }
  return inputs;
}

void StationSettings::reloadExchangeValues() {
  for (StationExchangeFieldInput* input : exchangeInputs()) input->reload();
}

// Matches old inputs to the new plan by identity. If the plan goes from fields A and B to B and C
// under the same contest and callsign, B's widget is kept with its text, A's is removed and C's is
// made.
void StationSettings::rebuildInputs() {
  const ContestDefinition& definition = contest_.state();
  const QString callsign = callsignCubit_.state();
  const MyExchangePlan plan = definition.myExchangePlan(dxcc_, callsign);
  auto* column = static_cast<QVBoxLayout*>(inputsBox_->layout());

  QList<QPointer<StationExchangeFieldInput>> kept;
  for (const StationExchangeField& field : plan.fields()) {
    const QString identity =
        StationExchangeFieldInput::identity(definition.id(), field.key(), callsign);
    StationExchangeFieldInput* input = nullptr;
    for (const auto& old : inputs_) {
      if (old && old->identity() == identity) input = old;
    }
    if (input == nullptr) {
      input = new StationExchangeFieldInput(definition.id(), field, callsign, settings_, dxcc_,
                                            inputsBox_);
      // The session lock went over the controls that existed when it was applied, so an input made
      // during a session has to be locked by itself.
      if (running_.state()) applySessionLock(input, true);
    }
    kept.append(input);
  }
  for (const auto& old : inputs_) {
    if (old && !kept.contains(old)) {
      column->removeWidget(old);
      // Hidden at once, because deleteLater() frees it only after control returns to the event
      // loop; until then it would stay on screen outside the layout.
      old->hide();
      old->deleteLater();
    }
  }
  inputs_ = kept;
  // In plan order.
  for (int i = 0; i < inputs_.size(); ++i) {
    column->removeWidget(inputs_[i]);
    column->insertWidget(i, inputs_[i]);
    // A child added to a parent already on screen stays hidden until it is shown.
    inputs_[i]->show();
  }
  // An empty box would still cost one spacing below the callsign; a hidden one takes no room in
  // the layout.
  inputsBox_->setVisible(!inputs_.isEmpty());
}

}  // namespace voxpile::detail
