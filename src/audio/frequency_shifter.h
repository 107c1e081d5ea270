// Shifts every frequency of a signal by the same number of hertz, the way a receiver tuned a
// little off an SSB station hears it: the whole voice higher or lower, its harmonics no longer in
// tune with each other.
#pragma once

#include <span>

namespace voxpile {

// Shifts `samples` (mono at `sampleRate`) by `hz` in place: up when positive. The analytic
// signal comes from a windowed Hilbert filter, good from about 200 Hz up; below that the shift
// leaks a faint mirror image, which the receiver's passband removes anyway. 0 Hz leaves it as it is.
void shiftFrequency(std::span<float> samples, double hz, int sampleRate = 24000);

}  // namespace voxpile
