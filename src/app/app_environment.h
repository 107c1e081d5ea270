// The environment variables that change how the program runs (all begin with "VOXPILE_").
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace voxpile {

struct AppEnvironment {
  // VOXPILE_TEST_EXIT_HANG=1: an exit request never finishes its cleanup, so only the forced exit
  // ends the process.
  bool exitHang = false;
  // VOXPILE_TEST_CLOSE_WINDOW_AFTER=N: the main window is closed N seconds after the app frame
  // starts, as if by the user. A value that is not an integer is ignored.
  std::optional<qint64> closeWindowAfterSeconds;
  // VOXPILE_TEST_LOG_FOCUS=1: every move of the keyboard focus is logged with the widget's name
  // and its place in the window, so a script can walk the Tab order.
  bool logFocus = false;
  // VOXPILE_TEST_START_TRAINING=1: a session starts as soon as the training screen is shown, as
  // if RUN had been pressed.
  bool startTraining = false;

  static AppEnvironment fromProcess();
};

// A flag variable is on only when its value is exactly "1".
bool environmentFlag(const char* name);
// The whole-number value of a variable, or none when it is absent or not an integer.
std::optional<qint64> environmentInteger(const char* name);

}  // namespace voxpile
