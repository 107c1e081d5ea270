/*
 * Polls the player between sleeps; disposed is a reference read again after each sleep, so setting
 * it ends the wait at the next look.
 */
#include "contest_run/audio_not_playing.h"

#include "audio/audio_player.h"
#include "common/scheduler.h"

namespace voxpile {

QCoro::Task<void> waitAudioNotPlaying(const AudioPlayer& player, Scheduler& scheduler,
                                      const bool& disposed) {
  while (!disposed && !player.isIdle()) {
    co_await scheduler.sleep(kAudioIdlePollMs);
  }
}

}  // namespace voxpile
