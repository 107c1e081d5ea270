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

namespace {

constexpr int kPoolWaitMs = 20'000;

int largestBuffer(const SessionHarness::Options& options) {
  const std::vector<int>& pattern = options.deviceBufferPattern;
  return pattern.empty() ? 256 : *std::max_element(pattern.begin(), pattern.end());
}

}  // namespace

SessionHarness::SessionHarness(Options options) : options_(std::move(options)) {
  if (!dir_.isValid()) throw std::runtime_error("no temporary directory for the session");
  scheduler_.setSettle([this] { settle(); });
  database_ = std::make_unique<AppDatabase>(
      [path = dir_.filePath(QStringLiteral("voxpile_database.sqlite"))]()
          -> QCoro::Task<DatabaseBootstrap> {
        co_return DatabaseBootstrap{std::nullopt, path, 0, std::nullopt, std::nullopt};
      });
  store_ = std::make_unique<SettingsStore>(dir_.filePath(QStringLiteral("settings.json")),
                                           scheduler_);
  waitOrThrow(store_->load());
  settings_ = std::make_unique<AppSettings>(*store_);
  dxcc_ = std::make_unique<DxccManager>(*database_);
  waitOrThrow(dxcc_->loadDxcc());
  if (options_.callsignPool) {
    callsigns_.callsigns() = *options_.callsignPool;
  } else {
    waitOrThrow(callsigns_.loadCallsigns());
  }

  AppSettings& s = *settings_;
  s.setContestId(options_.contestId);
  s.setContestModeId(options_.modeId);
  s.setDifficultyId(options_.difficultyId);
  s.setContestDuration(options_.durationMinutes);
  s.setStationCallsign(options_.stationCallsign);
  options_.band.save(s);
  if (options_.questionSeed) {
    s.setQuestionSeed(options_.questionSeed);
    s.setLockQuestionSeed(true);
  }
  if (options_.audioSeed) {
    s.setAudioSeed(options_.audioSeed);
    s.setLockAudioSeed(true);
  }

  auto device = std::make_unique<ScheduledAudioDevice>(
      scheduler_, ScheduledAudioDevice::Options{.periodMs = options_.devicePeriodMs,
                                                .sampleRate = options_.outputRate,
                                                .channels = 1,
                                                .bufferFrames = largestBuffer(options_),
                                                .bufferPattern = options_.deviceBufferPattern});
  device_ = device.get();
  engine_ = std::make_shared<ListeningMixerEngine>(std::move(device), scheduler_);
  engine_->initialize();
  player_ = std::make_unique<AudioPlayer>(engine_, scheduler_);

  data_ = std::make_unique<ContestDataManager>(loader_, *player_, *settings_, *database_,
                                               callsigns_, *dxcc_, input_, scheduler_);
  manager_ = std::make_unique<ContestManager>(*data_);
  QObject::connect(manager_.get(), &ContestManager::reviewStream,
                   [this](const TrainingRunReview& review) { reviews_.append(review); });
  QObject::connect(manager_.get(), &ContestManager::contestRunIdStream,
                   [this](const QString& runId) { runIds_.append(runId); });
  setUnhandledErrorHandler([this](std::exception_ptr error, const QString& where) {
    unhandledErrors_.append(where + QStringLiteral(": ") + describeException(error).text);
  });

  buildEntryArea();
  settle();
}

SessionHarness::~SessionHarness() {
  setUnhandledErrorHandler(nullptr);
  if (manager_ && manager_->isContestRunning()) manager_->stopContest();
  // Storage started by the stop finishes before the services go.
  settle();
  manager_.reset();
  settle();
  player_.reset();
  engine_->shutdown();
  settle();
  scheduler_.setSettle(nullptr);
}

void SessionHarness::buildEntryArea() {
  auto* layout = new QVBoxLayout(&window_);
  const auto makeField = [&](const QString& name, const QString& admitted) {
    auto* field = new QLineEdit(&window_);
    field->setObjectName(name);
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
    if (text != text.toUpper()) callField_->setText(text.toUpper());
    input_.setHisCall(text.toUpper());
  });
  QObject::connect(exchangeField_, &QLineEdit::textEdited, [this](const QString& text) {
    if (text != text.toUpper()) exchangeField_->setText(text.toUpper());
    input_.setExchange(text.toUpper());
  });
  input_.inputControlStream().listen([this](const int& code) { onInputControl(code); });
  window_.show();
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
    case ContestInputHandler::kSwitchFields:
      (exchangeField_->hasFocus() ? callField_ : exchangeField_)->setFocus(Qt::TabFocusReason);
      break;
    default:
      break;
  }
}

void SessionHarness::settle() {
  for (int round = 0; round < 10'000; ++round) {
    if (!QThreadPool::globalInstance()->waitForDone(kPoolWaitMs)) {
      throw std::runtime_error("work on the worker pool did not finish");
    }
    database_->waitForWorkerIdle();
    // A worker posts its result before it counts as done: once a drain delivers nothing and no
    // worker runs, nothing is on its way.
    const int delivered = ManualScheduler::drainEvents();
    if (delivered == 0 && QThreadPool::globalInstance()->activeThreadCount() == 0 &&
        !database_->isWorkerBusy()) {
      return;
    }
  }
  throw std::runtime_error("the event loop never came to rest");
}

void SessionHarness::advance(qint64 ms) { scheduler_.advance(ms); }

bool SessionHarness::advanceUntil(const std::function<bool()>& done, qint64 limitMs,
                                  qint64 stepMs) {
  const qint64 until = scheduler_.now() + limitMs;
  while (!done()) {
    if (scheduler_.now() >= until) return false;
    scheduler_.advance(std::min(stepMs, until - scheduler_.now()));
  }
  return true;
}

void SessionHarness::start() {
  QCoro::Task<void> starting = manager_->startContest();
  waitOrThrow(std::move(starting));
  settle();
}

std::shared_ptr<const SingleCallRunState> SessionHarness::state() const {
  const std::shared_ptr<ContestRunningManager> running = manager_->contestRunningManager();
  if (!running || !running->stateMachine()) return nullptr;
  return running->stateMachine()->currentState();
}

QList<QsoTableData> SessionHarness::qsos() {
  const QList<QsoTableData> rows = waitOrThrow(database_->qsosOfRun(runId()));
  settle();
  return rows;
}

QList<EventLogTableData> SessionHarness::eventRows(const QString& runId, const QString& eventType) {
  QList<EventLogTableData> rows = waitOrThrow(database_->eventsOfRun(runId));
  settle();
  rows.removeIf([&](const EventLogTableData& row) { return row.eventType != eventType; });
  return rows;
}

void SessionHarness::focus(QLineEdit& field) { field.setFocus(Qt::MouseFocusReason); }

void SessionHarness::retype(QLineEdit& field, const QString& text) {
  focus(field);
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
  QByteArray clip = waitOrThrow(loadVoiceClip(loader_, std::move(voice), PhonicType::Standard));
  settle();
  return clip;
}

bool SessionHarness::waitHeard(qsizetype heardCount, qint64 limitMs) {
  return advanceUntil([&] { return heard().size() > heardCount && player_->isIdle(); }, limitMs);
}

}  // namespace voxpile
