/*
 * Records, plays and deletes the operator's own voice messages, with one row of controls per
 * message. At most one recording runs at a time: recording_ names its message, capture_ holds the
 * microphone, and a timer moves the level meter and ends the recording when the capture is full. A
 * finished clip is trimmed, brought to the loudness of the generated message and saved under the
 * station's callsign. Loading, saving and deleting are coroutines started through run(), and since
 * the dialog can be destroyed while one waits, they check a QPointer before touching it again.
 */
#include "ui/dialogs/voice_keyer_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "audio/audio_player.h"
#include "audio/keyer_clip.h"
#include "common/fire_and_forget.h"
#include "contest_run/function_keys.h"
#include "contest_run/keyer_recordings.h"
#include "contest_run/voice_clip.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "contest_type/station_exchange_settings.h"
#include "logging/app_logger.h"
#include "settings/app_settings.h"
#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr auto kCategory = u"ui.keyer";
const QString kWhere = u"ui.keyer"_s;
constexpr int kKeyFontSize = 15;
constexpr int kKeyWidth = 40;
constexpr int kStatusWidth = 130;

QPushButton* rowButton(const QString& text, const QString& variant, const QString& name) {
  auto* button = new QPushButton(text);
  button->setProperty("variant", variant);
  button->setObjectName(name);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Gives seconds with one decimal: 3460 ms becomes "3.5".
QString seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 1); }

}  // namespace

// Members are initialised in the order the class declares them, not the order written here, so
// services_ must be declared before callsign_, and callsign_ before callsignUsable_, which are
// each worked out from the one before.
VoiceKeyerDialog::VoiceKeyerDialog(VoiceKeyerServices services, QWidget* parent)
    : SettingsDialog(u"Voice keyer"_s, kContentWidth, parent),
      services_(std::move(services)),
      callsign_(services_.settings.stationCallsign().trimmed().toUpper()),
      callsignUsable_(VoiceKeyerStore::folderName(callsign_).has_value()),
      intro_(new QLabel),
      message_(new QLabel),
      meter_(new QProgressBar),
      meterTimer_(new QTimer(this)) {
  const ContestDefinition& definition = ContestRegistry::byId(services_.settings.contestId());
  // A failure here does not stop the dialog from opening: it is logged, exchange_ stays empty, and
  // the exchange row then suggests just "59".
  try {
    const std::shared_ptr<const ContestType> type =
        createContestType(definition, services_.dxcc, callsign_,
                          stationExchangeConfig(services_.settings, definition.id()));
    // Built with the number 1 as a sample; the result serves for the hint text and for choosing
    // the generated clip whose loudness is measured.
    exchange_ = type->buildMyExchange(1);
    exchangeHasSerial_ = exchangeHasSerialNumber(*type);
  } catch (const std::exception& error) {
    log().warn(u"The station's exchange could not be built for the voice keyer", kCategory, {},
               QString::fromStdString(error.what()));
  }

  intro_->setWordWrap(true);
  intro_->setObjectName(u"keyerIntro"_s);
  intro_->setText(
      callsignUsable_
          ? u"Record your own messages for %1. A recorded message is sent in place of the "
            "generated one; a message you leave unrecorded stays generated. Press Record, speak, "
            "and press Stop (recording stops by itself after %2 seconds)."_s
                .arg(callsign_)
                .arg(kLongestRecordingMs / 1000)
          : u"Enter your station callsign in the Station card first: recordings are kept for "
            "each callsign."_s);
  content().setSpacing(theme::metrics::kSpacingMedium);
  content().addWidget(intro_);
  // The rows need the exchange worked out above for their hints, and must exist before the calls
  // to enableRows() and refreshStatus() below.
  buildRows();

  auto* meterRow = new QHBoxLayout;
  auto* meterLabel = new QLabel(u"Microphone level"_s);
  meterLabel->setBuddy(meter_);
  meter_->setObjectName(u"keyerLevel"_s);
  meter_->setAccessibleName(u"Microphone level"_s);
  meter_->setRange(0, 100);
  meter_->setValue(0);
  meter_->setTextVisible(false);
  meter_->setFixedHeight(10);
  meter_->setStyleSheet(
      u"QProgressBar { border: 1px solid %1; border-radius: 5px; background: %2; }"
      "QProgressBar::chunk { background: %3; border-radius: 4px; }"_s.arg(
          theme::css(theme::kOutlineVariant), theme::css(theme::kSurfaceContainerHighest),
          theme::css(theme::kPrimary)));
  meterRow->addWidget(meterLabel);
  meterRow->addWidget(meter_, 1);
  content().addLayout(meterRow);

  message_->setObjectName(u"keyerMessage"_s);
  message_->setWordWrap(true);
  message_->setStyleSheet(u"color: %1;"_s.arg(theme::css(theme::kError)));
  message_->setAccessibleName(u"Voice keyer message"_s);
  message_->hide();
  content().addWidget(message_);

  close_ = addAction(u"Close"_s, ButtonKind::Filled);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  meterTimer_->setInterval(kMeterIntervalMs);
  connect(meterTimer_, &QTimer::timeout, this, &VoiceKeyerDialog::followMeter);
  // No row has its "recorded" property yet, which reads as false, so Play and Clear start
  // disabled. Each refresh below enables them again for a message that has a stored recording.
  enableRows();
  for (const KeyerMessage message : kKeyerMessages) run(refreshStatus(message));
}

VoiceKeyerDialog::~VoiceKeyerDialog() = default;

// Gives the words the operator is advised to speak for a message. They are only a suggestion:
// nothing compares the recording with them.
QString VoiceKeyerDialog::whatToSay(KeyerMessage message, const QString& callsign,
                                    const QString& exchange, bool exchangeHasSerial) {
  switch (message) {
    case KeyerMessage::Cq:
      return u"CQ contest, %1, contest"_s.arg(callsign);
    case KeyerMessage::Exchange:
      // The number changes from contact to contact and cannot be part of a fixed recording, so
      // only the "59" is to be spoken.
      if (exchangeHasSerial) return u"59"_s;
      return exchange.isEmpty() ? u"59"_s : u"59 %1"_s.arg(exchange);
    case KeyerMessage::Tu:
      return u"Thank you, QRZ?"_s;
    case KeyerMessage::MyCall:
      return callsign;
    case KeyerMessage::B4:
      return u"Worked before"_s;
    case KeyerMessage::Agn:
      return u"Again?"_s;
    // Leaves the switch for the return below it, which also gives a value to a message that
    // matches no case.
    case KeyerMessage::Nil:
      break;
  }
  return u"Sorry, not in log"_s;
}

void VoiceKeyerDialog::buildRows() {
  const FunctionKeyMap keys = functionKeysFromSettings(services_.settings);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(theme::metrics::kSpacingMedium);
  grid->setVerticalSpacing(theme::metrics::kSpacingSmall);
  grid->setColumnStretch(1, 1);
  int line = 0;
  for (const KeyerMessage message : kKeyerMessages) {
    const QString id = keyerMessageId(message);
    Row row{message,
            new QLabel(functionKeyNameFor(keys, message)),
            new QLabel,
            new QLabel,
            rowButton(u"Record"_s, u"tonal"_s, u"record_"_s + id),
            rowButton(u"Play"_s, u"text"_s, u"play_"_s + id),
            rowButton(u"Clear"_s, u"text"_s, u"clear_"_s + id)};
    row.key->setFont(theme::monospaceFont(kKeyFontSize, QFont::Medium));
    row.key->setFixedWidth(kKeyWidth);
    row.key->setAlignment(Qt::AlignCenter);
    // The first arg() call fills %1 and %2 in one pass, leaving %3 as the lowest marker for the
    // corner radius in the second call.
    row.key->setStyleSheet(u"background: %1; color: %2; border-radius: %3px; padding: 2px;"_s.arg(
        theme::css(theme::kPrimaryContainer), theme::css(theme::kOnPrimaryContainer))
                               .arg(theme::metrics::kCornerSmall));
    // An empty key name means that no function key sends this message; the row stays, so it can
    // still be recorded.
    row.key->setToolTip(row.key->text().isEmpty() ? u"Not bound to a function key"_s
                                                  : u"Sent with %1"_s.arg(row.key->text()));

    auto* name = new QLabel(keyerMessageLabel(message));
    name->setFont(theme::font(theme::TextStyle::TitleSmall));
    QString hint =
        u"Say \u201C%1\u201D"_s.arg(whatToSay(message, callsign_, exchange_, exchangeHasSerial_));
    if (message == KeyerMessage::Exchange && exchangeHasSerial_) {
      hint += u"; the serial number is spoken after it"_s;
    }
    row.hint->setText(hint);
    row.hint->setWordWrap(true);
    row.hint->setFont(theme::font(theme::TextStyle::BodySmall));
    row.hint->setStyleSheet(u"color: %1;"_s.arg(theme::css(theme::kOnSurfaceVariant)));
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(name);
    text->addWidget(row.hint);

    row.status->setObjectName(u"status_"_s + id);
    row.status->setFont(theme::font(theme::TextStyle::BodySmall));
    // Wide enough for "Recording, 10.0 s", so the columns stay put while it counts.
    row.status->setMinimumWidth(kStatusWidth);
    // The buttons read the same in every row, so a screen reader needs the message's name to tell
    // them apart: "Record" alone would occur once per message.
    for (QPushButton* button : {row.record, row.play, row.clear}) {
      button->setAccessibleName(u"%1 %2"_s.arg(button->text(), keyerMessageLabel(message)));
    }

    grid->addWidget(row.key, line, 0, Qt::AlignVCenter);
    grid->addLayout(text, line, 1);
    grid->addWidget(row.status, line, 2);
    grid->addWidget(row.record, line, 3);
    grid->addWidget(row.play, line, 4);
    grid->addWidget(row.clear, line, 5);
    // The message is captured by value since the lambda runs long after this turn of the loop has
    // ended.
    connect(row.record, &QPushButton::clicked, this,
            [this, message] { toggleRecording(message); });
    connect(row.play, &QPushButton::clicked, this, [this, message] { run(play(message)); });
    connect(row.clear, &QPushButton::clicked, this, [this, message] { run(clear(message)); });
    rows_.append(row);
    ++line;
  }
  content().addLayout(grid);
}

QString VoiceKeyerDialog::message() const { return message_->text(); }

// An empty text hides the label, so it takes up no room in the layout.
void VoiceKeyerDialog::setMessage(const QString& text) {
  message_->setText(text);
  message_->setVisible(!text.isEmpty());
}

// Starts a task without waiting for it and keeps busy_ at the number still under way. On a normal
// end the rows are brought up to date before settled() is emitted, so a listener sees the final
// state. An exception lowers the count as well, then goes on to fireAndForget() without the
// signal.
void VoiceKeyerDialog::run(QCoro::Task<void> task) {
  ++busy_;
  // The lambda captures nothing and takes the pointer and the task as parameters, because
  // parameters are kept in the coroutine's own frame. Captures would live in the closure object,
  // which is gone as soon as this statement ends, while the coroutine may still be waiting.
  fireAndForget(
      [](QPointer<VoiceKeyerDialog> self, QCoro::Task<void> work) -> QCoro::Task<void> {
        try {
          co_await std::move(work);
        } catch (...) {
          if (self) --self->busy_;
          throw;
        }
        if (!self) co_return;
        --self->busy_;
        self->enableRows();
        emit self->settled();
      }(QPointer<VoiceKeyerDialog>(this), std::move(task)),
      kWhere);
}

// Works out every button from recording_ and the rows' "recorded" properties, so it can be called
// after any change. While one message is being recorded, its button reads "Stop" and is the only
// one enabled in the rows.
void VoiceKeyerDialog::enableRows() {
  for (const Row& row : rows_) {
    // With no recording under way the optional is empty and equals no message, so this is false
    // for each row.
    const bool thisOne = recording_ == row.message;
    const bool recorded = row.status->property("recorded").toBool();
    row.record->setText(thisOne ? u"Stop"_s : u"Record"_s);
    row.record->setAccessibleName(
        u"%1 %2"_s.arg(row.record->text(), keyerMessageLabel(row.message)));
    row.record->setEnabled(callsignUsable_ && (!recording_ || thisOne));
    row.play->setEnabled(!recording_ && recorded);
    row.clear->setEnabled(!recording_ && recorded);
  }
}

// A press for another message while one is being recorded matches neither branch and does nothing.
void VoiceKeyerDialog::toggleRecording(KeyerMessage message) {
  if (recording_ == message) {
    run(finishRecording());
  } else if (!recording_) {
    startRecording(message);
  }
}

// recording_ is set only once the microphone has started. After a failed start both it and
// capture_ are empty, so the user can try again.
void VoiceKeyerDialog::startRecording(KeyerMessage message) {
  setMessage({});
  capture_ = services_.makeCapture();
  try {
    capture_->start(kLongestRecordingMs);
  } catch (const AudioCaptureError& error) {
    capture_.reset();
    log().warn(u"The microphone could not be used", kCategory,
               {{u"reason"_s, int(error.reason())}}, QString::fromStdString(error.what()));
    setMessage(QString::fromStdString(error.what()));
    return;
  }
  recording_ = message;
  row(message).status->setText(u"Recording, 0.0 s"_s);
  meterTimer_->start();
  enableRows();
}

void VoiceKeyerDialog::followMeter() {
  if (!capture_) return;
  // The level is scaled to the meter's range of 0 to 100: 0.35 shows as 35.
  meter_->setValue(qRound(capture_->level() * 100.0f));
  if (recording_) {
    row(*recording_).status->setText(u"Recording, %1 s"_s.arg(seconds(capture_->capturedMs())));
  }
  // finishRecording() stops this timer before it first waits, so a full capture is finished once
  // and not again at the next tick.
  if (capture_->isFull()) run(finishRecording());
}

// Everything up to the first co_await runs at once, so the microphone is released and the buttons
// are usable again before any loading or saving begins. The message is copied out first because
// recording_ is then cleared.
QCoro::Task<void> VoiceKeyerDialog::finishRecording() {
  if (!recording_ || !capture_) co_return;
  const KeyerMessage message = *recording_;
  const QByteArray heard = capture_->stop();
  capture_.reset();
  recording_.reset();
  meterTimer_->stop();
  meter_->setValue(0);
  enableRows();
  const QByteArray trimmed = trimSilence(heard);
  // The length is measured after trimming, so a long recording of silence with a click in it is
  // still turned down.
  if (pcmDurationMs(trimmed) < kShortestRecordingMs) {
    setMessage(
        u"Nothing was heard: after the silence was cut, less than a quarter of a second was "
        "left. Check that the microphone is on, speak closer to it and record again."_s);
    // Nothing has been saved at this point, so an earlier recording is still in the store. Reading
    // it again replaces the "Recording" text with the true state of the message.
    QCoro::Task<void> refreshing = refreshStatus(message);
    co_await std::move(refreshing);
    co_return;
  }
  // Taken before the first wait on this path and tested after each wait that is followed by use of
  // the dialog, which may have been destroyed meanwhile.
  const QPointer<VoiceKeyerDialog> self(this);
  QCoro::Task<double> measuring = generatedRms(message);
  const double target = co_await std::move(measuring);
  if (!self) co_return;
  // A target of 0 means there is no generated loudness to match, and the clip keeps its own.
  const QByteArray levelled = target > 0.0 ? levelToRms(trimmed, target) : trimmed;
  QCoro::Task<std::optional<QString>> saving = services_.store.save(callsign_, message, levelled);
  const std::optional<QString> error = co_await std::move(saving);
  if (!self) co_return;
  if (error) {
    log().warn(u"A voice keyer recording could not be saved", kCategory,
               {{u"message"_s, keyerMessageId(message)}}, *error);
    setMessage(u"The recording could not be saved: %1"_s.arg(*error));
    co_return;
  }
  log().info(u"Voice keyer message recorded", kCategory,
             {{u"message"_s, keyerMessageId(message)},
              {u"heardMs"_s, pcmDurationMs(heard)},
              {u"keptMs"_s, pcmDurationMs(levelled)}});
  QCoro::Task<void> refreshing = refreshStatus(message);
  co_await std::move(refreshing);
}

// Measures how loud the generated form of the message is, so that a recording sent in its place
// can match it. Any standard exception ends as 0.0 and a log entry, so that a clip that cannot be
// loaded does not cost the user the recording just made.
QCoro::Task<double> VoiceKeyerDialog::generatedRms(KeyerMessage message) {
  try {
    QCoro::Task<QByteArray> loading = loadVoiceClip(
        services_.loader, generatedMessagePieces(message, callsign_, exchange_),
        spellingAlphabet(services_.settings));
    const QByteArray generated = co_await std::move(loading);
    co_return pcmRms(generated);
  } catch (const std::exception& error) {
    log().warn(u"The generated message could not be loaded; the recording is kept at its own "
               "level"_s,
               kCategory, {{u"message"_s, keyerMessageId(message)}},
               QString::fromStdString(error.what()));
  }
  co_return 0.0;
}

// Reads the clip from the store at each press, so what is heard is what was saved, after trimming
// and levelling.
QCoro::Task<void> VoiceKeyerDialog::play(KeyerMessage message) {
  const QPointer<VoiceKeyerDialog> self(this);
  QCoro::Task<std::optional<QByteArray>> loading = services_.store.load(callsign_, message);
  const std::optional<QByteArray> pcm = co_await std::move(loading);
  if (!self) co_return;
  if (!pcm) {
    setMessage(u"The recording could not be read; record it again."_s);
    co_return;
  }
  AudioPlayer& player = services_.player;
  if (player.isStopped()) {
    // Set before the wait, so that done() also stops the player when the dialog is closed while it
    // is still starting. A player that was already running is not marked and is left running on
    // closing.
    startedPlayer_ = true;
    QCoro::Task<void> starting = player.startPlay();
    co_await std::move(starting);
    if (!self) co_return;
  }
  player.addAudioData(*pcm, {.isMyAudio = true, .isResetCurrentStream = true});
}

QCoro::Task<void> VoiceKeyerDialog::clear(KeyerMessage message) {
  const QPointer<VoiceKeyerDialog> self(this);
  QCoro::Task<std::optional<QString>> removing = services_.store.remove(callsign_, message);
  const std::optional<QString> error = co_await std::move(removing);
  if (!self) co_return;
  if (error) setMessage(u"The recording could not be deleted: %1"_s.arg(*error));
  // The status is read again after a failed deletion too, so the row shows what the store holds
  // and not what was asked for.
  QCoro::Task<void> refreshing = refreshStatus(message);
  co_await std::move(refreshing);
}

// The one place that sets a row's "recorded" property, from whether the store returns a clip. With
// no usable callsign there is nothing to look up: the property stays unset, which keeps Play and
// Clear disabled.
QCoro::Task<void> VoiceKeyerDialog::refreshStatus(KeyerMessage message) {
  if (!callsignUsable_) co_return;
  const QPointer<VoiceKeyerDialog> self(this);
  QCoro::Task<std::optional<QByteArray>> loading = services_.store.load(callsign_, message);
  const std::optional<QByteArray> pcm = co_await std::move(loading);
  if (!self) co_return;
  QLabel* status = row(message).status;
  status->setProperty("recorded", pcm.has_value());
  status->setText(pcm ? u"Recorded, %1 s"_s.arg(seconds(pcmDurationMs(*pcm)))
                      : u"Generated"_s);
  status->setStyleSheet(u"color: %1;"_s.arg(
      theme::css(pcm ? theme::kPrimary : theme::kOnSurfaceVariant)));
  // Has to follow the setting of the property above, since that is what it reads to enable Play
  // and Clear.
  enableRows();
}

// Both accept() and reject() end here, so the Close button and the Escape key clean up alike. A
// recording still under way is dropped without being saved. Clearing startedPlayer_ keeps a second
// call from stopping a player that something else has started since.
void VoiceKeyerDialog::done(int result) {
  meterTimer_->stop();
  capture_.reset();
  recording_.reset();
  if (startedPlayer_) services_.player.stopPlay();
  startedPlayer_ = false;
  SettingsDialog::done(result);
}

}  // namespace voxpile
