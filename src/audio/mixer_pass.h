// The mixing pass of the mixer, apart from its locking: the voices of one render summed, the
// receiver bus filtered and the output softly limited. The live mixer runs it on the audio
// thread over its copies of the voices; the offline renderer that plays a contact again runs the
// very same pass over a recorded state, so both give the same samples.
#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

#include "audio/band_filters.h"
#include "audio/mixer_shaping.h"

namespace voxpile {

// Rate of every clip the mixer takes.
inline constexpr int kMixerClipRate = 24000;
// Voices that can play at once.
inline constexpr int kMixerMaxVoices = 32;

// One playing voice as the pass sees it.
struct MixerVoice {
  quint32 handle = 0;  // 0: the slot is free
  quint32 sound = 0;
  const float* samples = nullptr;
  qint64 length = 0;
  bool looping = false;
  MixerBus bus = MixerBus::Direct;
  // Fading out after a stop (shaping only): gone for the event loop, ends when the fade does.
  bool releasing = false;
  // Played out on the audio thread or stopped on the event loop; the event loop frees the slot
  // and announces the sound when this was its last voice.
  bool ended = false;
  // Position in the clip: index + phase / phaseRate samples.
  qint64 index = 0;
  qint64 phase = 0;
  int phaseRate = 0;
  double volume = 1.0;  // as given, so the event loop reads back what it set
  // A linear fade from fadeFrom to fadeTarget over fadeMs; fadeElapsed counts output frames
  // at fadeRate (0 until the first render after the fade was set).
  bool fading = false;
  double fadeFrom = 0.0;
  double fadeTarget = 0.0;
  double fadeMs = 0.0;
  double fadeElapsed = 0.0;
  int fadeRate = 0;
  // Bumped by every volume change from the event loop, so a render in flight does not write its
  // older volume over the new one.
  quint64 revision = 0;
};

// A voice copied out of the mixer's table, with the slot it came from (the pass sums voices in
// slot order, which the float sum depends on).
struct MixerVoiceCopy {
  MixerVoice voice;
  int slot = 0;
};

// What the pass keeps from render to render. Fixed size: it never allocates.
class MixerPass {
 public:
  static constexpr int kChunkFrames = 1024;

  std::array<MixerVoiceCopy, kMixerMaxVoices> copies;
  int count = 0;

  // Takes on the shaping of this render: the receiver's filter starts afresh when the shaping
  // changed, and is made for `sampleRate` when the shaping filters and it is missing or made for
  // another rate.
  void prepare(const std::optional<MixerShaping>& shaping, int sampleRate);
  // Sums the copies into `frames` frames of `channels` interleaved floats at `sampleRate`,
  // advancing them (a voice that played out or faded out is marked ended).
  void mix(float* out, int frames, int channels, int sampleRate);

  const std::optional<MixerShaping>& shaping() const { return shaping_; }
  const std::optional<ReceiverFilter>& receiverFilter() const { return receiverFilter_; }
  // Puts back a recorded shaping and filter as they stood before a render.
  void restore(const std::optional<MixerShaping>& shaping,
               const std::optional<ReceiverFilter>& filter) {
    shaping_ = shaping;
    receiverFilter_ = filter;
  }

  // Mixes `frames` frames of the voice into `out`, advancing it; sets voice.ended after the frame
  // that holds its last sample, or once a release has faded out.
  static void mixVoice(MixerVoice& voice, float* out, int frames, int rate);

 private:
  std::optional<MixerShaping> shaping_;
  // Kept from render to render, so the band-pass runs on without a seam.
  std::optional<ReceiverFilter> receiverFilter_;
  std::array<float, kChunkFrames> scratch_{};
  std::array<float, kChunkFrames> received_{};
};

// The mixer's whole state at the start of one render: enough to render on from there offline.
struct MixerSnapshot {
  qint64 frame = 0;  // frames the mixer had rendered before this render
  int sampleRate = 0;
  std::optional<MixerShaping> shaping;
  std::optional<ReceiverFilter> receiverFilter;
  int count = 0;
  std::array<MixerVoiceCopy, kMixerMaxVoices> voices;
};

}  // namespace voxpile
