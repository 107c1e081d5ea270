#include "audio/speech_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/pcm_samples.h"

namespace voxpile {
namespace {

constexpr int kTaps = 121;           // odd: a whole-sample delay of 60 at 48 kHz
constexpr double kRate = 48000.0;    // the rate between up- and down-sampling
constexpr double kCutoffHz = 7000.0;  // the model listens up to 6.8 kHz; 8 kHz is the new Nyquist

}  // namespace

SpeechResampler::SpeechResampler() : taps_(kTaps), history_(kTaps / 2, 0.0F), next_(kTaps - 1) {
  // Blackman-windowed sinc with a gain of 2: up-sampling by 2 puts a zero between the samples.
  constexpr int kMiddle = kTaps / 2;
  const double fc = kCutoffHz / kRate;
  for (int i = 0; i < kTaps; ++i) {
    const int n = i - kMiddle;
    const double sinc = n == 0 ? 2.0 * fc : std::sin(2.0 * std::numbers::pi * fc * n) / (std::numbers::pi * n);
    const double w = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kTaps - 1)) +
                     0.08 * std::cos(4.0 * std::numbers::pi * i / (kTaps - 1));
    taps_[static_cast<std::size_t>(i)] = static_cast<float>(2.0 * sinc * w);
  }
}

void SpeechResampler::push(const qint16* input, qsizetype count, std::vector<qint16>& output) {
  history_.insert(history_.end(), input, input + count);
  const auto size = static_cast<qint64>(history_.size());
  // Output at 48 kHz index n sums taps j over the even indices n - j, that is input (n - j) / 2.
  while (next_ <= 2 * (size - 1)) {
    double sum = 0.0;
    for (qint64 j = next_ & 1; j < kTaps; j += 2) {
      sum += static_cast<double>(taps_[static_cast<std::size_t>(j)]) *
             history_[static_cast<std::size_t>((next_ - j) / 2)];
    }
    output.push_back(static_cast<qint16>(std::clamp<qint64>(roundHalfAwayFromZero(sum), -32768, 32767)));
    next_ += 3;
  }
  // Keep what the next output still reaches back to.
  const qint64 firstNeeded = std::max<qint64>(0, (next_ - (kTaps - 1)) / 2);
  history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(firstNeeded));
  next_ -= 2 * firstNeeded;
}

}  // namespace voxpile
