// AppSettings over a fresh settings file in a temporary directory, loaded and ready.
#pragma once

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <stdexcept>

#include "common/manual_scheduler.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"

namespace voxpile {

class TempSettings {
 public:
  // Background saves run on `scheduler`.
  explicit TempSettings(Scheduler& scheduler)
      : store_(dir_.filePath(QStringLiteral("settings.json")), scheduler) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary directory for the settings");
    QCoro::waitFor(store_.load());
  }

  SettingsStore& store() { return store_; }
  AppSettings& settings() { return settings_; }

 private:
  QTemporaryDir dir_;
  SettingsStore store_;
  AppSettings settings_{store_};
};

}  // namespace voxpile
