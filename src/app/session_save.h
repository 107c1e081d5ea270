// Saving a running session when the program exits: the session is stopped with the reason
// "stopped", and the exit waits until its review is in the settings file and its event log in the
// database, so closing the window mid-session loses neither.
#pragma once

#include <QCoro/QCoroTask>

namespace voxpile {

class ContestManager;

// Does nothing when no session runs. The manager must outlive the task.
QCoro::Task<void> saveRunningSession(ContestManager& manager);

}  // namespace voxpile
