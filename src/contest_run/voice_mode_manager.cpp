/*
 * Turns a held key into one spoken utterance and hands its meaning to the running contact.
 * Switching on loads a recogniser and then sets its grammar; both must be done before a key press
 * opens the microphone. Releasing the key stops the capture and passes its audio to recognise().
 * The slow steps are coroutines on the event loop, so after each wait they check that the object
 * still exists and, where it matters, that voice mode is still on. Trouble with the microphone or
 * the recogniser goes through fail(), which switches the mode off.
 */
#include "contest_run/voice_mode_manager.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "audio/speech_grammar.h"
#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "contest_run/contest_running_manager.h"
#include "contest_run/push_to_talk_key.h"
#include "contest_type/contest_registry.h"
#include "logging/app_logger.h"
#include "settings/app_settings.h"

namespace voxpile {

namespace {

const QString kWhere = QStringLiteral("contest.voice");
constexpr auto kCategory = u"contest.voice";

// The microphone's trouble, in the words of voice mode.
QString microphoneReason(const AudioCaptureError& error) {
  switch (error.reason()) {
    case AudioCaptureError::Reason::NoMicrophone:
      return QStringLiteral("No microphone was found. Connect one and switch voice mode on again.");
    case AudioCaptureError::Reason::PermissionDenied:
      return QStringLiteral("Voxpile was not allowed to use the microphone. Allow microphone access "
                            "in your system's settings and switch voice mode on again.");
    case AudioCaptureError::Reason::OpenFailed:
      break;
  }
  // "The microphone could not be opened (why)." and what the keyer does about it, left out here.
  QString sentence = QString::fromStdString(error.what());
  const qsizetype end = sentence.indexOf(QStringLiteral(")."));
  // The 2 keeps the closing bracket and full stop. A text without ")." is shown whole.
  if (end >= 0) sentence.truncate(end + 2);
  return sentence;
}

}  // namespace

// The arrow part appears only when the words gave a callsign or an exchange. Words "K1ABC 59 023"
// with callsign "K1ABC" and exchange "023" give "Heard: K1ABC 59 023  →  K1ABC 023".
QString heardLine(const QStringList& words, const SpokenContact& contact) {
  if (words.isEmpty()) return QStringLiteral("Nothing was understood. Say it again.");
  QString line = QStringLiteral("Heard: ") + words.join(u' ');
  QStringList meaning;
  if (!contact.callsign.isEmpty()) meaning.append(contact.callsign);
  if (!contact.exchange.isEmpty()) meaning.append(contact.exchange);
  if (!meaning.isEmpty()) line += QStringLiteral("  \u2192  ") + meaning.join(u' ');
  return line;
}

VoiceModeManager::VoiceModeManager(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // The defaults must be in place before setOn(true) at the end of the constructor, which may
  // already call makeRecognizer.
  if (!services_.makeCapture) services_.makeCapture = [] { return makeSdlAudioCapture(); };
  if (!services_.makeRecognizer) services_.makeRecognizer = [] { return SpeechRecognizer::create(); };
  // Each session listens with the grammar of its station and contest.
  connect(&services_.manager, &ContestManager::contestRunIdStream, this, [this](const QString&) {
    emit heardText(QString());
    // While the recogniser is still loading there is nothing to set; startRecognizer() calls
    // useGrammar() itself once it has one.
    if (recognizer_) fireAndForget(useGrammar(), kWhere);
  });
  // Installed on the application, the filter sees key events whichever widget has the focus.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  if (services_.settings.voiceMode()) setOn(true);
}

VoiceModeManager::~VoiceModeManager() {
  *alive_ = false;
  // Coroutines still waiting hold only a weak reference to alive_. It expires with the members,
  // and they then return without touching this object.
  if (capture_) capture_->stop();
}

void VoiceModeManager::setOn(bool on) {
  // Stored even when the switch does not change, so the setting always matches the last request.
  services_.settings.setVoiceMode(on);
  if (on_ == on) return;
  on_ = on;
  if (!on) {
    // Forgetting the held key makes its later release do nothing, and the audio returned by stop()
    // is dropped.
    keyHeld_ = false;
    if (capture_) capture_->stop();
    emit heardText(QString());
  } else if (!recognizer_ && !starting_) {
    // A loaded recogniser is kept while the mode is off, and starting_ stays set during a load, so
    // quick off and on switching never starts a second one.
    fireAndForget(startRecognizer(), kWhere);
  }
  // Sends on_, not the argument: the start above runs until its first wait and may already have
  // failed and switched the mode off.
  emit onChanged(on_);
}

QCoro::Task<void> VoiceModeManager::startRecognizer() {
  const std::weak_ptr<bool> alive = alive_;
  starting_ = true;
  std::unique_ptr<SpeechRecognizer> made;
  QString failure;
  try {
    QCoro::Task<std::unique_ptr<SpeechRecognizer>> making = services_.makeRecognizer();
    made = co_await std::move(making);
  } catch (const std::exception& error) {
    failure = QString::fromStdString(error.what());
  }
  // This check comes before any member is touched, because the object may have been destroyed
  // during the wait.
  if (alive.expired()) co_return;
  starting_ = false;
  if (!failure.isEmpty() || !made) {
    // A load that fails after the operator switched voice mode off is not reported.
    if (on_) fail(failure.isEmpty() ? QStringLiteral("Speech recognition is unavailable.") : failure);
    co_return;
  }
  recognizer_ = std::move(made);
  QCoro::Task<void> grammar = useGrammar();
  co_await std::move(grammar);
}

QCoro::Task<void> VoiceModeManager::useGrammar() {
  const std::weak_ptr<bool> alive = alive_;
  // isReady() is false until the new grammar is accepted, so a key press in between gets the
  // "still starting" line and does not open the microphone.
  grammarSet_ = false;
  const AppSettings& settings = services_.settings;
  SpeechGrammar grammar = buildSpeechGrammar(
      settings.stationCallsign(), ContestRegistry::byId(settings.contestId()), services_.dxcc);
  try {
    QCoro::Task<void> setting = recognizer_->setGrammar(std::move(grammar));
    co_await std::move(setting);
  } catch (const std::exception& error) {
    if (!alive.expired() && on_) fail(QString::fromStdString(error.what()));
    co_return;
  }
  if (alive.expired()) co_return;
  grammarSet_ = true;
  log().info(u"Voice mode ready", kCategory,
             {{QStringLiteral("station"), settings.stationCallsign()},
              {QStringLiteral("contestId"), settings.contestId()}});
}

void VoiceModeManager::fail(const QString& reason) {
  log().warn(u"Voice mode switched off", kCategory, {{QStringLiteral("reason"), reason}});
  // Switching off first means that onChanged(false) precedes failed, and a listener to failed
  // already finds isOn() false.
  setOn(false);
  emit failed(reason);
}

bool VoiceModeManager::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (on_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
    onKey(static_cast<const QKeyEvent&>(*event));
  }
  // The key is observed, not consumed: the base filter returns false, so the event still reaches
  // its widget.
  return QObject::eventFilter(watched, event);
}

void VoiceModeManager::onKey(const QKeyEvent& event) {
  // A held key can produce repeated press and release events; acting on them would cut the
  // utterance into pieces.
  if (event.isAutoRepeat()) return;
  if (!isPushToTalkKey(event, usablePushToTalkKey(services_.settings.pushToTalkKey()))) return;
  // A key event is offered to the window and then to the focused widget: the held flag makes the
  // second offer do nothing.
  if (event.type() == QEvent::KeyPress) {
    pressPushToTalk();
  } else {
    releasePushToTalk();
  }
}

void VoiceModeManager::pressPushToTalk() {
  if (!on_ || keyHeld_) return;
  // Set before the checks below, so a refused press shows its message once. The release then finds
  // no capture running and only clears the flag.
  keyHeld_ = true;
  if (!services_.manager.isContestRunning()) {
    emit heardText(QStringLiteral("Press RUN to start a session, then speak to the stations."));
    return;
  }
  if (!isReady()) {
    emit heardText(QStringLiteral("Speech recognition is still starting. Try again in a moment."));
    return;
  }
  // The microphone object is made at the first accepted press and reused for later ones.
  if (!capture_) capture_ = services_.makeCapture();
  try {
    capture_->start(kLongestUtteranceMs);
  } catch (const AudioCaptureError& error) {
    fail(microphoneReason(error));
    return;
  }
  emit heardText(QStringLiteral("Listening..."));
}

void VoiceModeManager::releasePushToTalk() {
  if (!keyHeld_) return;
  keyHeld_ = false;
  if (!capture_ || !capture_->isCapturing()) return;
  fireAndForget(recognise(capture_->stop(), SpeechRecognizer::kClipSampleRate), kWhere);
}

QCoro::Task<void> VoiceModeManager::recognise(QByteArray pcm, int sampleRate) {
  if (!recognizer_) co_return;
  const std::weak_ptr<bool> alive = alive_;
  recognizer_->beginUtterance(sampleRate);
  recognizer_->feed(pcm);
  SpeechRecognition heard;
  try {
    QCoro::Task<SpeechRecognition> decoding = recognizer_->endUtterance();
    heard = co_await std::move(decoding);
  } catch (const SpeechUnavailableError& error) {
    if (!alive.expired() && on_) fail(QString::fromStdString(error.what()));
    co_return;
  }
  // Voice mode may have been switched off during decoding; the result is then discarded and does
  // not drive the contact.
  if (alive.expired() || !on_) co_return;
  emit heardText(heardLine(heard.words, heard.contact));
  // Fetched after the wait, since the session may have changed or ended meanwhile. With none
  // running, the words are still shown and recognised is still emitted.
  if (const auto running = services_.manager.contestRunningManager()) {
    running->operateSpoken(heard.contact);
  }
  emit recognised(heard.words);
}

}  // namespace voxpile
