#include "app/startup_sequence.h"

#include <QThreadPool>

#include "logging/app_logger.h"
#include "logging/boot_trace.h"
#include "logging/stack_trace.h"
#include "settings/app_settings.h"
#include "training/interrupted_sessions.h"

namespace voxpile {

StartupSequence::StartupSequence(AppServices& services, OpenSettings openSettings,
                                 PrepareDatabase prepareDatabase)
    : services_(services),
      openSettings_(std::move(openSettings)),
      prepareDatabase_(std::move(prepareDatabase)) {}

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

QCoro::Task<void> StartupSequence::run(MainAppCubit& cubit) {
  BootTrace& trace = BootTrace::instance();
  QStringList warnings;

  MixerAudioEngine& engine = *services_.audioEngine;
  // Started now, waited for after the callsign pool.
  QCoro::Task<void> audio =
      trace.step<void>(QStringLiteral("soloud_init"), [&engine]() -> QCoro::Task<void> {
        initAudio(engine);
        co_return;
      });

  QCoro::Task<void> prefs =
      trace.step<void>(QStringLiteral("prefs_ready"), [this]() -> QCoro::Task<void> {
        std::unique_ptr<SettingsStore> store = openSettings_();
        QCoro::Task<void> loading = store->load();
        co_await std::move(loading);
        settings_ = std::move(store);
      });
  co_await std::move(prefs);
  log().setVerbose(settings_->getBool(QStringLiteral("setting_verbose_logging")).value_or(false));

  QCoro::Task<void> pool =
      trace.step<void>(QStringLiteral("worker_pool_init"), []() -> QCoro::Task<void> {
        QThreadPool* workers = QThreadPool::globalInstance();
        if (workers == nullptr || workers->maxThreadCount() < 1) {
          throw std::runtime_error("the background worker pool is unavailable");
        }
        co_return;
      });
  co_await std::move(pool);

  QCoro::Task<DatabaseBootstrap> db =
      trace.step<DatabaseBootstrap>(QStringLiteral("db_ready"), prepareDatabase_);
  const DatabaseBootstrap bootstrap = co_await std::move(db);
  if (bootstrap.warning) warnings.append(*bootstrap.warning);

  DxccManager& dxcc = *services_.dxccManager;
  std::exception_ptr dxccFailure;
  try {
    QCoro::Task<void> dxccStep =
        trace.step<void>(QStringLiteral("dxcc_loaded"), [&dxcc] { return dxcc.loadDxcc(); });
    co_await std::move(dxccStep);
  } catch (...) {
    // Logged by the boot step; training goes on without the lookups.
    dxccFailure = std::current_exception();
  }
  if (dxccFailure) warnings.append(kCallsignLookupsUnavailable);

  CallsignLoader& callsigns = *services_.callsignLoader;
  QCoro::Task<void> callsignStep = trace.step<void>(
      QStringLiteral("callsign_loaded"), [&callsigns] { return callsigns.loadCallsigns(); });
  co_await std::move(callsignStep);
  // Sessions cut short last time get their reviews before any screen reads the history.
  AppDatabase& database = *services_.database;
  try {
    QCoro::Task<void> recovery = trace.step<void>(
        QStringLiteral("sessions_recovered"), [this, &database, &dxcc]() -> QCoro::Task<void> {
          AppSettings settings(*settings_);
          QCoro::Task<QList<TrainingRunReview>> reviewing =
              reviewInterruptedSessions(database, settings, dxcc);
          co_await std::move(reviewing);
        });
    co_await std::move(recovery);
  } catch (...) {
    // Logged by the boot step; the sessions are found again at the next start.
  }
  co_await std::move(audio);

  AppDeps deps{settings_.get(),
               warnings.isEmpty() ? std::nullopt
                                  : std::optional<QString>(warnings.join(QLatin1Char('\n'))),
               settings_->loadWarning()};
  cubit.emitReady(std::move(deps));
  log().info(u"application ready", u"boot");
}

}  // namespace voxpile
