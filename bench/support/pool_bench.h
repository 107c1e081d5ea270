// What drawing stations from the committed callsign pool needs in a benchmark: the built-in DXCC
// table, a contest's rules for DL1ABC and the pool itself, read straight from the file (the build
// directory links the assets beside the executable). The log is discarded while it lives.
#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QStringList>
#include <memory>

#include "callsign/callsign_loader.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "dxcc/dxcc_manager.h"
#include "logging/app_logger.h"
#include "support/discard_output.h"

namespace voxpile {

class PoolBench {
 public:
  explicit PoolBench(QStringView contestId)
      : previous_(replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()))),
        database([]() -> QCoro::Task<DatabaseBootstrap> { co_return DatabaseBootstrap{}; }),
        dxcc(database) {
    QCoro::waitFor(dxcc.loadDxcc());
    type = createContestType(ContestRegistry::byId(contestId), dxcc, QStringLiteral("DL1ABC"),
                             StationExchangeConfig({{QStringLiteral("power"), QStringLiteral("100")}}));
    QFile file(QCoreApplication::applicationDirPath() +
               QStringLiteral("/assets/callsign/callsigns.txt"));
    if (file.open(QIODevice::ReadOnly)) {
      loader.callsigns() = QString::fromUtf8(file.readAll()).split(u'\n');
    }
  }
  ~PoolBench() { replaceLog(std::move(previous_)); }
  PoolBench(const PoolBench&) = delete;
  PoolBench& operator=(const PoolBench&) = delete;

  // False, with the benchmark marked as failed, when the pool could not be read.
  bool ready(benchmark::State& state) const {
    if (loader.callsigns().size() >= 1000) return true;
    state.SkipWithError("the callsign pool could not be read");
    return false;
  }

 private:
  // Declared first: the log is replaced before the services start.
  std::unique_ptr<AppLogger> previous_;

 public:
  AppDatabase database;
  DxccManager dxcc;
  std::shared_ptr<const ContestType> type;
  CallsignLoader loader;
};

}  // namespace voxpile
