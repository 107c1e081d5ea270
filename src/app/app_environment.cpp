/*
 * Reads the test switches from the process environment afresh on each call and gathers them in one
 * value.
 */
#include "app/app_environment.h"

namespace voxpile {

bool environmentFlag(const char* name) { return qgetenv(name) == "1"; }

std::optional<qint64> environmentInteger(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  bool ok = false;
  const qint64 value = qgetenv(name).trimmed().toLongLong(&ok);
  // " 5 " gives 5, while "" and "5s" count as absent.
  if (!ok) return std::nullopt;
  return value;
}

AppEnvironment AppEnvironment::fromProcess() {
  // Values match the struct's fields by position, so both orders must change together.
  return {environmentFlag("VOXPILE_TEST_EXIT_HANG"),
          environmentInteger("VOXPILE_TEST_CLOSE_WINDOW_AFTER"),
          environmentFlag("VOXPILE_TEST_LOG_FOCUS"), environmentFlag("VOXPILE_TEST_START_TRAINING")};
}

}  // namespace voxpile
