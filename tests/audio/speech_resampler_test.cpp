/*
 * Feeds 24 kHz sine tones through the resampler and measures what comes out at 16 kHz. One test
 * checks level and alias rejection, the other that state carried between pushes makes chunk
 * borders invisible.
 */
#include "audio/speech_resampler.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/pcm_test_helpers.h"

namespace voxpile {
namespace {

using testing::sineTone;

double amplitudeAt(const std::vector<qint16>& samples, double hz) {
  return testing::toneAmplitude(samples, hz, 16000);
}

TEST(SpeechResampler, KeepsSpeechFrequenciesAndRemovesWhatWouldFoldBack) {
  const int count = 24000;  // one second
  for (const double hz : {300.0, 1000.0, 3000.0, 6000.0}) {
    // A fresh resampler for each tone, so no filter history from the previous frequency leaks into
    // this measurement.
    SpeechResampler resampler;
    std::vector<qint16> out;
    const auto in = sineTone<qint16>(hz, 24000, count, 10000.0);
    resampler.push(in.data(), count, out);
    EXPECT_NEAR(static_cast<double>(out.size()), 16000.0, 2.0) << hz;
    // The tolerance is 3 % of the input amplitude, so the passband must stay nearly flat up to 6
    // kHz.
    EXPECT_NEAR(amplitudeAt(out, hz), 10000.0, 300.0) << hz << " Hz";
  }
  // 10 kHz is above the new Nyquist frequency: without the filter it would come out at 6 kHz.
  SpeechResampler resampler;
  std::vector<qint16> out;
  const auto in = sineTone<qint16>(10000.0, 24000, count, 10000.0);
  resampler.push(in.data(), count, out);
  EXPECT_LT(amplitudeAt(out, 6000.0), 100.0);
}

TEST(SpeechResampler, ChunkedInputGivesTheSameStreamAsWhole) {
  const auto in = sineTone<qint16>(1234.0, 24000, 4801, 10000.0);
  SpeechResampler whole;
  std::vector<qint16> once;
  whole.push(in.data(), static_cast<qsizetype>(in.size()), once);
  SpeechResampler chunked;
  std::vector<qint16> pieces;
  std::size_t at = 0;
  for (const std::size_t size : {1U, 2U, 7U, 480U, 1000U, 3U}) {
    chunked.push(in.data() + at, static_cast<qsizetype>(size), pieces);
    at += size;
  }
  // The loop used 1493 samples; the remaining 3308 go in one push.
  chunked.push(in.data() + at, static_cast<qsizetype>(in.size() - at), pieces);
  EXPECT_EQ(pieces, once);
}

}  // namespace
}  // namespace voxpile
