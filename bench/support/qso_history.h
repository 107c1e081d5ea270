// A million contacts of earlier runs in qso_table (1000 runs of 1000 contacts), built once per
// process in a temporary folder: one database as the program makes it, and a copy whose run_id
// index has been dropped behind the database's back, to show what the index buys.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "db/app_database.h"

namespace voxpile {

struct QsoHistory {
  QTemporaryDir dir;
  std::unique_ptr<AppDatabase> indexed;
  std::unique_ptr<AppDatabase> unindexed;
  double buildSeconds = 0;
  // Benchmarks log into fresh runs named by this counter.
  int nextRun = 0;
};

QsoHistory& qsoHistory();

// A database at `path` opened the way the program opens it.
std::unique_ptr<AppDatabase> openDatabaseAt(const QString& path);

}  // namespace voxpile
