// Making logging ready: the first thing the program does, before anything else can fail.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

#include "common/scheduler.h"
#include "logging/log_file_writer.h"
#include "logging/log_location.h"

namespace voxpile {

// Opens the log file writer in `directory` and drives it on `scheduler`: the buffer is written
// every 2 seconds and the size checked every 60 seconds until the writer is flushed.
std::shared_ptr<LogFileWriter> startLogFileWriter(const QString& directory,
                                                  const QString& headerText, Scheduler& scheduler);

// Resolves the log directory among `candidates`, builds the session header, makes the global
// logger write to "latest.log" there, and runs boot steps 01 to 04 (log_ready, platform,
// runtime_env_probe, storage_probe). A failing step throws to the caller.
QCoro::Task<LogSession> bootstrapLogging(Scheduler& scheduler,
                                         QStringList candidates = logDirectoryCandidates());

}  // namespace voxpile
