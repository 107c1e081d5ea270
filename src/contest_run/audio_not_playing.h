#pragma once

#include <QCoro/QCoroTask>
#include <QtGlobal>

namespace voxpile {

class AudioPlayer;
class Scheduler;

// How often a session looks whether the player has finished.
inline constexpr qint64 kAudioIdlePollMs = 100;

// Resumes once `player` has nothing left to play, or at once when `disposed` holds; looks again
// every kAudioIdlePollMs. The three must outlive the wait: the caller keeps its owner alive.
QCoro::Task<void> waitAudioNotPlaying(const AudioPlayer& player, Scheduler& scheduler,
                                      const bool& disposed);

}  // namespace voxpile
