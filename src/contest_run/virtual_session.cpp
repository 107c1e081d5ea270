/*
 * Builds the services of a session in dependency order, then drives them from one thread by
 * alternating virtual time with settling. The scheduler is given settle() as its hook, so work
 * started by a timer is finished before the clock moves on. advance(), advanceUntil() and start()
 * all rest on that, and the destructor takes the services down in steps with a settle between
 * them.
 */
#include "contest_run/virtual_session.h"

#include <QDir>
#include <QThreadPool>
#include <algorithm>
#include <stdexcept>

#include "common/wait_task.h"

namespace voxpile {

namespace {

constexpr int kPoolWaitMs = 20'000;

}  // namespace

VirtualSession::VirtualSession(Options options) : options_(std::move(options)) {
  if (options_.folder.isEmpty() || !QDir(options_.folder).exists()) {
    throw std::runtime_error("no folder for the session's files");
  }
  // The hook captures this and settle() dereferences database_, so virtual time must not advance
  // before the database exists; the destructor clears the hook last.
  scheduler_.setSettle([this] { settle(); });
  database_ = std::make_unique<AppDatabase>(
      [path = QDir(options_.folder).filePath(QStringLiteral("voxpile_database.sqlite"))]()
          -> QCoro::Task<DatabaseBootstrap> {
        co_return DatabaseBootstrap{std::nullopt, path, 0, std::nullopt, std::nullopt};
      });
  store_ = std::make_unique<SettingsStore>(settingsFilePath(), scheduler_);
  waitOrThrow(store_->load());
  settings_ = std::make_unique<AppSettings>(*store_);
  dxcc_ = std::make_unique<DxccManager>(*database_);
  waitOrThrow(dxcc_->loadDxcc());
  if (options_.callsignPool) {
    callsigns_.callsigns() = *options_.callsignPool;
  } else {
    waitOrThrow(callsigns_.loadCallsigns());
  }

  const std::vector<int>& pattern = options_.deviceBufferPattern;
  // max_element over an empty pattern would give end(), which must not be dereferenced, hence the
  // separate 256. A pattern of {64, 512, 128} gives 512.
  const int largestBuffer =
      pattern.empty() ? 256 : *std::max_element(pattern.begin(), pattern.end());
  auto device = std::make_unique<ScheduledAudioDevice>(
      scheduler_, ScheduledAudioDevice::Options{.periodMs = options_.devicePeriodMs,
                                                .sampleRate = options_.outputRate,
                                                .channels = 1,
                                                .bufferFrames = largestBuffer,
                                                .bufferPattern = pattern});
  // Ownership moves into the engine on the next statement; this plain pointer only serves device()
  // and is valid as long as the engine keeps the device.
  device_ = device.get();
  engine_ = options_.makeEngine ? options_.makeEngine(std::move(device), scheduler_)
                                : std::make_shared<MixerAudioEngine>(std::move(device));
  engine_->setKeepsForListening(options_.keepForListening);
  engine_->initialize();
  player_ = std::make_unique<AudioPlayer>(engine_, scheduler_);

  data_ = std::make_unique<ContestDataManager>(loader_, *player_, *settings_, *database_,
                                               callsigns_, *dxcc_, input_, scheduler_);
  manager_ = std::make_unique<ContestManager>(*data_);
  settle();
}

VirtualSession::~VirtualSession() {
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

QString VirtualSession::settingsFilePath() const {
  return QDir(options_.folder).filePath(QStringLiteral("settings.json"));
}

// Delivered events may start new work and finished work may post new events, so the rounds repeat
// until one finds everything idle. Work that keeps renewing itself ends in an exception after
// 10,000 rounds instead of a hang.
void VirtualSession::settle() {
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

void VirtualSession::advance(qint64 ms) { scheduler_.advance(ms); }

// The condition is tested before the limit, so a condition met on the very last step still returns
// true. The last step is shortened to land on the limit: with limitMs 50 and stepMs 20 the clock
// moves 20, 20 and 10.
bool VirtualSession::advanceUntil(const std::function<bool()>& done, qint64 limitMs,
                                  qint64 stepMs) {
  const qint64 until = scheduler_.now() + limitMs;
  while (!done()) {
    if (scheduler_.now() >= until) return false;
    scheduler_.advance(std::min(stepMs, until - scheduler_.now()));
  }
  return true;
}

void VirtualSession::start() {
  QCoro::Task<void> starting = manager_->startContest();
  waitOrThrow(std::move(starting));
  settle();
}

}  // namespace voxpile
