// Streaming conversion of 24 kHz speech to the 16 kHz the recogniser's model was trained at.
#pragma once

#include <QtGlobal>
#include <vector>

namespace voxpile {

// 16-bit mono samples in at 24 kHz, out at 16 kHz: up by 2, low-pass below the new Nyquist
// frequency, down by 3. Chunks may have any length; the filter keeps its state between them, so
// a stream cut into pieces comes out as the whole stream would.
class SpeechResampler {
 public:
  SpeechResampler();

  // Appends the 16 kHz samples `input` completes to `output`.
  void push(const qint16* input, qsizetype count, std::vector<qint16>& output);

 private:
  std::vector<float> taps_;     // the low-pass at 48 kHz
  std::vector<float> history_;  // input samples still inside the filter, then new ones
  qint64 next_ = 0;             // 48 kHz index (twice the input index) of the next output
};

}  // namespace voxpile
