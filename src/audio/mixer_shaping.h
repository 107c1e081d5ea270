// The routing and shaping choices of the mixer, shared with the engine interface above it.
#pragma once

#include <QtGlobal>

namespace voxpile {

// Where a voice is summed: straight to the output (the operator's own transmissions) or through
// the receiver (everything heard from the band).
enum class MixerBus : quint8 { Direct, Receiver };

// How the mixer shapes the sound of a band; without it every voice is summed plainly, as is.
struct MixerShaping {
  // The receiver bus passes the receiver's 300 to 2700 Hz band-pass.
  bool receiverFilter = true;
  // Every voice fades in over this at its start, and out over this when it is stopped or its
  // sound freed, instead of starting or ending at once.
  int edgeFadeMs = 6;
  // The receiver bus is multiplied by this before it is summed (clips of the band are kept
  // below full scale so that strong stations fit 16 bits).
  double receiverGain = 1.0;

  friend bool operator==(const MixerShaping&, const MixerShaping&) = default;
};

}  // namespace voxpile
