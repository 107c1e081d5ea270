/*
 * Builds a session and an entry window and links them in both directions. Typed edits go to the
 * session's input handler, and its control codes come back to fill, clear or focus the fields.
 * Settings are written and listeners attached before the entry area is built; starting the session
 * is left to the caller. The database and clip helpers wait for their result, then let the session
 * settle before returning it.
 */
#include "support/session_harness.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "common/fire_and_forget.h"
#include "contest_run/voice_clip.h"
#include "logging/stack_trace.h"
#include "support/wait.h"

namespace voxpile {

SessionHarness::SessionHarness(Options options) : options_(std::move(options)) {
  if (!dir_.isValid()) throw std::runtime_error("no temporary directory for the session");
  session_ = std::make_unique<VirtualSession>(VirtualSession::Options{
      .folder = dir_.path(),
      .callsignPool = options_.callsignPool,
      .outputRate = options_.outputRate,
      .devicePeriodMs = options_.devicePeriodMs,
      .deviceBufferPattern = options_.deviceBufferPattern,
      .makeEngine = [this](std::unique_ptr<AudioDevice> device, Scheduler& scheduler) {
        auto engine = std::make_shared<ListeningMixerEngine>(std::move(device), scheduler);
        // A plain pointer that does not keep the engine alive: heard() and engine() dereference
        // it, so they need the session to hold its engine.
        engine_ = engine.get();
        return engine;
      }});

  AppSettings& s = settings();
  s.setContestId(options_.contestId);
  s.setContestModeId(options_.modeId);
  s.setDifficultyId(options_.difficultyId);
  s.setContestDuration(options_.durationMinutes);
  s.setStationCallsign(options_.stationCallsign);
  options_.band.save(s);
  // Asks whether a seed is given, not what it is, so a seed of 0 is stored and locked too.
  if (options_.questionSeed) {
    s.setQuestionSeed(options_.questionSeed);
    s.setLockQuestionSeed(true);
  }
  if (options_.audioSeed) {
    s.setAudioSeed(options_.audioSeed);
    s.setLockAudioSeed(true);
  }

  QObject::connect(&manager(), &ContestManager::reviewStream,
                   [this](const TrainingRunReview& review) { reviews_.append(review); });
  QObject::connect(&manager(), &ContestManager::contestRunIdStream,
                   [this](const QString& runId) { runIds_.append(runId); });
  setUnhandledErrorHandler([this](std::exception_ptr error, const QString& where) {
    unhandledErrors_.append(where + QStringLiteral(": ") + describeException(error).text);
  });

  buildEntryArea();
  settle();
}

// Members are destroyed in reverse order of declaration, which would take the window and its
// fields down before session_; the explicit reset turns that around.
SessionHarness::~SessionHarness() {
  // The handler captures this object, so it is removed before the lists it writes to go away.
  setUnhandledErrorHandler(nullptr);
  // The session's last storage runs while the entry area still listens.
  session_.reset();
}

void SessionHarness::buildEntryArea() {
  auto* layout = new QVBoxLayout(&window_);
  const auto makeField = [&](const QString& name, const QString& admitted) {
    auto* field = new QLineEdit(&window_);
    field->setObjectName(name);
    // A character outside the pattern is refused without a textEdited signal, so a "?" typed as
    // part of a call does not reach the session.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(admitted), field));
    layout->addWidget(field);
    return field;
  };
  callField_ = makeField(QStringLiteral("call"), QStringLiteral("[0-9A-Za-z/]*"));
  rstField_ = makeField(QStringLiteral("rst"), QStringLiteral("[0-9]*"));
  exchangeField_ = makeField(QStringLiteral("exchange"), QStringLiteral("[0-9A-Za-z]*"));
  // The entry area upper-cases what is typed and hands every edit to the session's copy.
  QObject::connect(callField_, &QLineEdit::textEdited, [this](const QString& text) {
    // textEdited fires for user edits but not for setText, so writing the upper-case text back
    // does not run this handler again. Typing "k" leaves "K" in the field and in the session.
    if (text != text.toUpper()) callField_->setText(text.toUpper());
    input().setHisCall(text.toUpper());
  });
  QObject::connect(exchangeField_, &QLineEdit::textEdited, [this](const QString& text) {
    if (text != text.toUpper()) exchangeField_->setText(text.toUpper());
    input().setExchange(text.toUpper());
  });
  input().inputControlStream().listen([this](const int& code) { onInputControl(code); });
  window_.show();
  // A widget has keyboard focus only in the active window; the setFocus calls and the hasFocus()
  // test for kSwitchFields depend on this.
  QApplication::setActiveWindow(&window_);
  callField_->setFocus(Qt::OtherFocusReason);
}

void SessionHarness::onInputControl(int code) {
  switch (code) {
    case ContestInputHandler::kRstFilled:
      rstField_->setText(QStringLiteral("59"));
      exchangeField_->setFocus(Qt::OtherFocusReason);
      break;
    case ContestInputHandler::kInputCleared:
      callField_->clear();
      rstField_->clear();
      exchangeField_->clear();
      callField_->setFocus(Qt::OtherFocusReason);
      break;
    // From the exchange field the focus goes to the call; from anywhere else, the RST field
    // included, it goes to the exchange.
    case ContestInputHandler::kSwitchFields:
      (exchangeField_->hasFocus() ? callField_ : exchangeField_)->setFocus(Qt::TabFocusReason);
      break;
    case ContestInputHandler::kCallFilled:
      callField_->setText(input().hisCall());
      break;
    default:
      break;
  }
}

std::shared_ptr<const SingleCallRunState> SessionHarness::state() const {
  const std::shared_ptr<ContestRunningManager> running = session_->manager().contestRunningManager();
  if (!running || !running->stateMachine()) return nullptr;
  return running->stateMachine()->currentState();
}

QList<QsoTableData> SessionHarness::qsos() {
  const QList<QsoTableData> rows = waitOrThrow(database().qsosOfRun(runId()));
  settle();
  return rows;
}

QList<EventLogTableData> SessionHarness::eventRows(const QString& runId) {
  const QList<EventLogTableData> rows = waitOrThrow(database().eventsOfRun(runId));
  settle();
  return rows;
}

QList<EventLogTableData> SessionHarness::eventRows(const QString& runId, const QString& eventType) {
  QList<EventLogTableData> rows = eventRows(runId);
  rows.removeIf([&](const EventLogTableData& row) { return row.eventType != eventType; });
  return rows;
}

QList<EventLogTableData> SessionHarness::answerRows(const QString& runId) {
  return eventRows(runId, TrainingRunEvent::kAnswerType.toString());
}

void SessionHarness::focus(QLineEdit& field) { field.setFocus(Qt::MouseFocusReason); }

void SessionHarness::retype(QLineEdit& field, const QString& text) {
  focus(field);
  // The first typed character replaces the selection: "K1ABC" over "W1AW" reaches the session as
  // "K", "K1" and so on. Empty text has no such character, so Backspace deletes the selection.
  // Using keys instead of setText is what raises textEdited.
  field.selectAll();
  if (text.isEmpty()) {
    keys_.tap(Qt::Key_Backspace);
  } else {
    keys_.type(text);
  }
}

QByteArray SessionHarness::operatorClip(const QStringList& pieces) {
  QList<VoicePiece> voice;
  for (const QString& piece : pieces) {
    voice.append(piece.endsWith(QStringLiteral(".wav"))
                     ? VoicePiece::phrase(kOperatorVoice.toString(), piece)
                     : VoicePiece::spelled(kOperatorVoice.toString(), piece));
  }
  QByteArray clip = waitOrThrow(loadVoiceClip(audioLoader(), std::move(voice), PhonicType::Standard));
  settle();
  return clip;
}

bool SessionHarness::waitHeard(qsizetype heardCount, qint64 limitMs) {
  // Both conditions are needed: the player can be idle before the clip starts, and a clip is
  // counted when its segment is created, before it has played. Take heardCount before the action
  // that causes the sound; with 3, a fourth clip must arrive.
  return advanceUntil([&] { return heard().size() > heardCount && player().isIdle(); }, limitMs);
}

}  // namespace voxpile
