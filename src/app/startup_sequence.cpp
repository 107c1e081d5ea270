#include "app/startup_sequence.h"

#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>

#include "common/worker_pool.h"
#include "logging/app_logger.h"
#include "logging/boot_trace.h"
#include "logging/stack_trace.h"
#include "settings/app_settings.h"
#include "training/interrupted_sessions.h"
#include "training/session_summaries.h"

namespace voxpile {

StartupSequence::StartupSequence(AppServices& services, OpenSettings openSettings,
                                 PrepareDatabase prepareDatabase, LoadFonts loadFonts)
    : services_(services),
      openSettings_(std::move(openSettings)),
      prepareDatabase_(std::move(prepareDatabase)),
      loadFonts_(std::move(loadFonts)) {}

StartupSequence::~StartupSequence() = default;

QCoro::Task<void> StartupSequence::load(MainAppCubit& cubit) {
  std::exception_ptr failure;
  try {
    QCoro::Task<void> running = run(cubit);
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const ErrorInfo info = describeException(failure);
    log().fatal(u"startup failed", info.text, info.stackTrace, u"boot");
    if (std::holds_alternative<StartupLoading>(cubit.state())) cubit.emitFailed(info.text);
  }
}

namespace {

constexpr int kMinimumWorkers = 4;

// How a step ended: what it threw, or null. (A task cannot carry an exception_ptr as its value.)
struct Settled {
  std::exception_ptr failure;
};

// Waits for `task`.
QCoro::Task<Settled> settled(QCoro::Task<void> task) {
  Settled outcome;
  try {
    co_await std::move(task);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  co_return outcome;
}

QCoro::Task<void> nothing() { co_return; }

}  // namespace

void StartupSequence::startFonts() {
  if (!fonts_) fonts_.emplace(loadFonts_ ? loadFonts_() : nothing());
}

// The steps that do not need each other's results run side by side: the settings store, the
// database, the DXCC table (which waits for the database itself) and the callsign pool start one
// after another in their numbered order without waiting, and the interface fonts are read beside
// them. The step after them, the recovery of cut-short sessions, needs them all.
QCoro::Task<void> StartupSequence::run(MainAppCubit& cubit) {
  BootTrace& trace = BootTrace::instance();
  QStringList warnings;
  // The first failure that ends the start-up; the rest of what runs is still waited for, since it
  // refers to this sequence.
  std::exception_ptr fatal;
  const auto keep = [&fatal](std::exception_ptr failure) {
    if (failure && !fatal) fatal = std::move(failure);
  };

  startFonts();
  // Finished once the fonts are in (or could not be read), and at the latest when this ends.
  auto fontsIn = std::make_shared<QPromise<void>>();
  fontsIn->start();
  const auto fontsSettled = qScopeGuard([fontsIn] {
    if (!fontsIn->future().isFinished()) fontsIn->finish();
  });
  // Opening the sound card loads SDL and talks to the sound server: a worker does it. The worker
  // holds the engine, so an exit asked for meanwhile cannot take it away under it. It begins once
  // the fonts are in: loading SDL maps some thirty libraries, which holds up every other thread's
  // first touch of memory meanwhile, and the fonts are on the way to the first screen while the
  // sound card only has to be open at the end.
  std::shared_ptr<MixerAudioEngine> engine = services_.audioEngine;
  QCoro::Task<void> audio = trace.step<void>(
      QStringLiteral("soloud_init"), [engine, fontsIn]() -> QCoro::Task<void> {
        QCoro::Task<void> opening = runOnWorkerPool(
            *QThreadPool::globalInstance(), [engine, fontsRead = fontsIn->future()] {
              QFuture<void>(fontsRead).waitForFinished();
              initAudio(*engine);
            });
        co_await std::move(opening);
      });
  QCoro::Task<void> prefs =
      trace.step<void>(QStringLiteral("prefs_ready"), [this]() -> QCoro::Task<void> {
        std::unique_ptr<SettingsStore> store = openSettings_();
        QCoro::Task<void> loading = store->load();
        co_await std::move(loading);
        settings_ = std::move(store);
      });
  QCoro::Task<void> pool =
      trace.step<void>(QStringLiteral("worker_pool_init"), []() -> QCoro::Task<void> {
        QThreadPool* workers = QThreadPool::globalInstance();
        if (workers == nullptr || workers->maxThreadCount() < 1) {
          throw std::runtime_error("the background worker pool is unavailable");
        }
        // Most of what the pool does waits on the disk or the sound server rather than computing:
        // on a machine with few cores more threads than cores keep one slow step from holding up
        // the others.
        workers->setMaxThreadCount(std::max(workers->maxThreadCount(), kMinimumWorkers));
        co_return;
      });
  QCoro::Task<Settled> poolChecked = settled(std::move(pool));
  const Settled poolCheck = co_await std::move(poolChecked);
  keep(poolCheck.failure);

  // Without workers the steps below would never end: they are not started, and the start-up fails
  // with the pool's error once what did start has ended.
  std::optional<QCoro::Task<DatabaseBootstrap>> db;
  std::optional<QCoro::Task<void>> dxccStep;
  std::optional<QCoro::Task<void>> callsignStep;
  if (!fatal) {
    db.emplace(trace.step<DatabaseBootstrap>(QStringLiteral("db_ready"), prepareDatabase_));
    DxccManager& dxcc = *services_.dxccManager;
    dxccStep.emplace(
        trace.step<void>(QStringLiteral("dxcc_loaded"), [&dxcc] { return dxcc.loadDxcc(); }));
    CallsignLoader& callsigns = *services_.callsignLoader;
    callsignStep.emplace(trace.step<void>(QStringLiteral("callsign_loaded"),
                                          [&callsigns] { return callsigns.loadCallsigns(); }));
  }

  // The settings and the fonts come first; what needs only them is built while the rest loads.
  QCoro::Task<Settled> prefsLoaded = settled(std::move(prefs));
  const Settled prefsLoad = co_await std::move(prefsLoaded);
  keep(prefsLoad.failure);
  QCoro::Task<Settled> fontsRead = settled(std::move(*fonts_));
  const Settled fontLoad = co_await std::move(fontsRead);
  fontsIn->finish();
  if (fontLoad.failure) {
    // The interface then uses the system's monospace font.
    const ErrorInfo info = describeException(fontLoad.failure);
    log().warn(u"interface fonts unavailable", u"boot", {}, info.text, info.stackTrace);
  }
  if (!fatal) {
    log().setVerbose(settings_->getBool(QStringLiteral("setting_verbose_logging")).value_or(false));
    try {
      if (settingsReady_) settingsReady_(*settings_);
    } catch (...) {
      keep(std::current_exception());
    }
  }

  if (db) {
    std::optional<DatabaseBootstrap> bootstrap;
    try {
      DatabaseBootstrap ready = co_await std::move(*db);
      bootstrap = std::move(ready);
    } catch (...) {
      keep(std::current_exception());
    }
    if (bootstrap && bootstrap->warning) warnings.append(*bootstrap->warning);
    QCoro::Task<Settled> dxccLoaded = settled(std::move(*dxccStep));
    const Settled dxccLoad = co_await std::move(dxccLoaded);
    // Logged by the boot step; training goes on without the lookups.
    if (dxccLoad.failure) warnings.append(kCallsignLookupsUnavailable);
    QCoro::Task<Settled> callsignsLoaded = settled(std::move(*callsignStep));
    const Settled callsignLoad = co_await std::move(callsignsLoaded);
    keep(callsignLoad.failure);
  }
  QCoro::Task<Settled> audioStarted = settled(std::move(audio));
  const Settled audioStart = co_await std::move(audioStarted);
  keep(audioStart.failure);
  if (fatal) std::rethrow_exception(fatal);

  // Sessions cut short last time get their reviews before any screen reads the history.
  AppDatabase& database = *services_.database;
  DxccManager& dxcc = *services_.dxccManager;
  try {
    QCoro::Task<void> recovery = trace.step<void>(
        QStringLiteral("sessions_recovered"), [this, &database, &dxcc]() -> QCoro::Task<void> {
          AppSettings settings(*settings_);
          QCoro::Task<QList<TrainingRunReview>> reviewing =
              reviewInterruptedSessions(database, settings, dxcc);
          co_await std::move(reviewing);
          // Sessions of older versions, and any whose summary could not be written, get theirs.
          QCoro::Task<int> summarizing = fillSessionSummaries(database, settings, dxcc);
          co_await std::move(summarizing);
        });
    co_await std::move(recovery);
  } catch (...) {
    // Logged by the boot step; the sessions are found again at the next start.
  }

  AppDeps deps{settings_.get(),
               warnings.isEmpty() ? std::nullopt
                                  : std::optional<QString>(warnings.join(QLatin1Char('\n'))),
               settings_->loadWarning()};
  cubit.emitReady(std::move(deps));
  log().info(u"application ready", u"boot");
}

}  // namespace voxpile
