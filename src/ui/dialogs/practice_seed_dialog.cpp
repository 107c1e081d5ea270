/*
 * Fills two digit fields and two lock switches from the settings and writes them back only when
 * "Save" is pressed; "Cancel" rejects the dialog and changes nothing. The constructor creates the
 * inputs first, then has buildSeedsArea() lay them out, then adds the actions that act on them. An
 * absent seed travels as an empty field: it is shown as no text, and parseSeed() turns no text
 * back into an absent seed. Copying works on the text as it stands, saved or not.
 */
#include "ui/dialogs/practice_seed_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include "settings/app_settings.h"
#include "ui/widgets/formatted_line_edit.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

constexpr int kSeedFontSize = 15;

// The digit limit keeps every typed seed within qint64: eighteen nines, 999999999999999999, is
// still below the maximum of 9223372036854775807.
FormattedLineEdit* seedField(const QString& name, std::optional<qint64> seed) {
  auto* field = new FormattedLineEdit;
  field->setAccessibleName(name);
  field->setFont(theme::monospaceFont(kSeedFontSize));
  field->setFormatters(
      {std::make_shared<FilteringTextInputFormatter>(QStringLiteral("[0-9]")),
       std::make_shared<LengthLimitingTextInputFormatter>(PracticeSeedDialog::kMaxSeedDigits)});
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  // This tests whether a seed is present, not its value, so a stored seed of 0 appears as "0" and
  // only an absent one leaves the field empty.
  if (seed) field->setText(QString::number(*seed));
  return field;
}

}  // namespace

PracticeSeedDialog::PracticeSeedDialog(AppSettings& settings, QWidget* parent)
    : SettingsDialog(QStringLiteral("Practice seed"), kContentWidth, parent),
      settings_(settings),
      question_(seedField(QStringLiteral("Question seed"), settings.questionSeed())),
      audio_(seedField(QStringLiteral("Audio seed"), settings.audioSeed())),
      lockQuestion_(new SwitchRow(QStringLiteral("Lock question seed"),
                                  QStringLiteral("Reuse this seed for every session"))),
      lockAudio_(new SwitchRow(QStringLiteral("Lock audio seed"),
                               QStringLiteral("Reuse this audio environment every session"))) {
  question_->setObjectName(QStringLiteral("questionSeed"));
  audio_->setObjectName(QStringLiteral("audioSeed"));
  lockQuestion_->setChecked(settings.lockQuestionSeed());
  lockAudio_->setChecked(settings.lockAudioSeed());
  // The fields and lock rows were made without a parent and must all exist by now, since this call
  // places them in the dialog.
  content().addWidget(buildSeedsArea());

  copy_ = addAction(QStringLiteral("Copy question seed"), ButtonKind::Text);
  cancel_ = addAction(QStringLiteral("Cancel"), ButtonKind::Text);
  save_ = addAction(QStringLiteral("Save"), ButtonKind::Filled);
  connect(copy_, &QPushButton::clicked, this, &PracticeSeedDialog::copyQuestionSeed);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &PracticeSeedDialog::save);
  question_->setFocus();
}

QWidget* PracticeSeedDialog::buildSeedsArea() {
  // The fields stand on the dialog's colour, as does the scrolled content around them.
  const FieldSurface background = FieldSurface::ContainerHigh;
  auto* questionBox = new OutlinedField(QStringLiteral("Question seed"), question_, background);
  questionBox->setHelperText(QStringLiteral("Callsigns, exchanges, pile-up, phonic"));
  auto* audioBox = new OutlinedField(QStringLiteral("Audio seed"), audio_, background);
  audioBox->setHelperText(QStringLiteral("Noise bed, in-signal noise, QSB phase"));

  auto* inner = new QWidget;
  inner->setObjectName(QStringLiteral("seedContent"));
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(theme::metrics::kSpacingExtraSmall);
  column->addWidget(questionBox);
  column->addWidget(lockQuestion_);
  column->addSpacing(theme::metrics::kSpacingMedium);
  column->addWidget(audioBox);
  column->addWidget(lockAudio_);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("seedScroll"));
  scroll->setWidget(inner);
  // Lets the inner widget follow the width of the viewport; otherwise it would keep its own
  // preferred size.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // As tall as its content; it scrolls only when the screen is too small for it.
  scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  return scroll;
}

// Blanks around the number are ignored, so " 42 " gives 42. Empty text, "12a" and a number beyond
// the 64-bit range all give no seed.
std::optional<qint64> PracticeSeedDialog::parseSeed(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 seed = trimmed.toLongLong(&ok);
  // A failed conversion returns 0, which is also a valid seed, so only `ok` can tell the two
  // apart.
  if (!ok) return std::nullopt;
  return seed;
}

// Copies the trimmed text rather than the parsed number, so "007" is copied with its zeros
// although saving it stores 7. An empty field leaves the clipboard as it was.
void PracticeSeedDialog::copyQuestionSeed() {
  const QString seed = question_->text().trimmed();
  if (!seed.isEmpty()) QGuiApplication::clipboard()->setText(seed);
}

void PracticeSeedDialog::save() {
  const std::optional<qint64> question = parseSeed(question_->text());
  const std::optional<qint64> audio = parseSeed(audio_->text());
  // The locks are stored whatever the fields hold, so a lock can be on with no seed beside it.
  settings_.setLockQuestionSeed(lockQuestion_->isChecked());
  settings_.setLockAudioSeed(lockAudio_->isChecked());
  // An empty field passes on no seed, which replaces the one set before. The pending seed gets the
  // same value, so both settings agree after a save.
  settings_.setQuestionSeed(question);
  settings_.setPendingQuestionSeed(question);
  settings_.setAudioSeed(audio);
  settings_.setPendingAudioSeed(audio);
  // Comes last, so that code reacting to the accepted dialog already finds the new values in the
  // settings.
  accept();
}

}  // namespace voxpile
