// The mixer shaping the sound of a band: the receiver bus through the band-pass and its gain,
// voices faded in and out at their edges, and a soft limit instead of clipping.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/mixer.h"
#include "audio/pcm_test_helpers.h"

namespace voxpile {
namespace {

// The clips hold 24,000 samples a second, so rendering at the same rate gives one output frame per
// sample, and frame counts below can be read as sample counts.
constexpr int kRate = 24000;

// Scaled by 32767, so that even amplitude 1.0 fits a 16-bit sample. The phase starts at zero, and
// kRate samples make one second.
QByteArray tone(double hz, int samples, double amplitude = 0.5) {
  std::vector<int> values(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    values[static_cast<std::size_t>(i)] = static_cast<int>(
        std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * i / kRate)));
  }
  return testing::pcmFrom(values);
}

std::vector<float> render(Mixer& mixer, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames));
  mixer.render(out.data(), frames, 1, kRate);
  return out;
}

// Lets a caller skip a filter's start-up through `from`, which must stay below the size: equal to
// it, the result is zero divided by zero.
double rms(const std::vector<float>& v, std::size_t from = 0) {
  double sum = 0.0;
  for (std::size_t i = from; i < v.size(); ++i) sum += double(v[i]) * v[i];
  return std::sqrt(sum / double(v.size() - from));
}

// A click is a jump between neighbouring samples, so the largest step reveals one. Parts rendered
// separately must be joined first, or a jump at the seam goes unseen.
float largestStep(const std::vector<float>& v) {
  float step = 0.0f;
  for (std::size_t i = 1; i < v.size(); ++i) step = std::max(step, std::abs(v[i] - v[i - 1]));
  return step;
}

void turnEventLoop() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(MixerShaping, TheReceiverBusPassesTheVoiceBandOnlyAndTheDirectBusEverything) {
  struct Case {
    double hz;
    MixerBus bus;
    double minRatio;
    double maxRatio;
  };
  // A ratio of 0.001 is 60 dB down and 0.85 is about 1.4 dB down, while the direct bus may change
  // a tone by 1 % at most.
  const Case cases[] = {
      {1000.0, MixerBus::Receiver, 0.85, 1.01}, {100.0, MixerBus::Receiver, 0.0, 0.001},
      {5000.0, MixerBus::Receiver, 0.0, 0.001}, {100.0, MixerBus::Direct, 0.99, 1.01},
      {5000.0, MixerBus::Direct, 0.99, 1.01},
  };
  for (const Case& c : cases) {
    Mixer mixer;
    mixer.setShaping(MixerShaping{.receiverFilter = true, .edgeFadeMs = 0});
    mixer.play(mixer.createSound(tone(c.hz, kRate, 0.3)), 1.0, false, c.bus);
    // Only the second half-second is measured, once the filter has settled. A sine of amplitude
    // 0.3 has an RMS of about 0.212, so an untouched tone gives a ratio of 1.
    const double ratio = rms(render(mixer, kRate), kRate / 2) / (0.3 / std::sqrt(2.0));
    EXPECT_GE(ratio, c.minRatio) << c.hz;
    EXPECT_LE(ratio, c.maxRatio) << c.hz;
  }
}

TEST(MixerShaping, TheReceiverGainLiftsOnlyTheReceiverBus) {
  Mixer mixer;
  mixer.setShaping(MixerShaping{.receiverFilter = false, .edgeFadeMs = 0, .receiverGain = 2.0});
  mixer.play(mixer.createSound(testing::pcmFrom({4000, 4000})), 1.0, false, MixerBus::Receiver);
  mixer.play(mixer.createSound(testing::pcmFrom({1000, 1000})), 1.0, false, MixerBus::Direct);
  const std::vector<float> out = render(mixer, 2);
  // Only the 4000 is doubled: 8000 + 1000 = 9000, about 0.275 of full scale. A gain on the whole
  // mix would give 10000.
  EXPECT_FLOAT_EQ(out[0], (8000.0f + 1000.0f) / 32768.0f);
}

TEST(MixerShaping, LoudSumsAreRoundedOffBelowFullScaleInsteadOfClipped) {
  Mixer mixer;
  mixer.setShaping(MixerShaping{.receiverFilter = false, .edgeFadeMs = 0, .receiverGain = 4.0});
  mixer.play(mixer.createSound(tone(500.0, kRate, 0.9)), 1.0, false, MixerBus::Receiver);
  const std::vector<float> out = render(mixer, kRate);
  const float peak = *std::max_element(out.begin(), out.end());
  EXPECT_GT(peak, 0.9f);
  EXPECT_LT(peak, 1.0f);
  // Limited, yet no two neighbouring samples sit flat at the top.
  int flat = 0;
  // The tone reaches 3.6 times full scale. Hard clipping would hold samples 3 to 21 of each
  // 48-sample period at 1.0, while a curve that keeps rising leaves neighbours different.
  for (std::size_t i = 1; i < out.size(); ++i) flat += out[i] == out[i - 1] && out[i] > 0.95f;
  EXPECT_EQ(flat, 0);
}

TEST(MixerShaping, AVoiceFadesInAndAStoppedOneFadesOutBeforeItIsAnnounced) {
  Mixer mixer;
  mixer.setShaping(MixerShaping{.receiverFilter = false, .edgeFadeMs = 5});
  const MixerSoundHandle sound = mixer.createSound(tone(1000.0, kRate, 0.5));
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  const MixerVoiceHandle voice = mixer.play(sound, 1.0, false, MixerBus::Receiver);
  std::vector<float> out = render(mixer, 2400);
  EXPECT_LT(std::abs(out[0]), 0.01f);
  mixer.stopVoice(voice);
  // A stopped voice counts as gone at once, although its fade is still to be rendered, so these
  // queries do not tell whether it can still be heard.
  EXPECT_FALSE(mixer.isVoiceActive(voice));
  EXPECT_EQ(mixer.activeVoiceCount(sound), 0);
  // The fade takes 5 ms: 120 frames, and the end is known in advance.
  EXPECT_GE(mixer.framesUntilNextEnd(kRate), 120);
  EXPECT_LE(mixer.framesUntilNextEnd(kRate), 122);
  const std::vector<float> tail = render(mixer, 400);
  out.insert(out.end(), tail.begin(), tail.end());
  // A 1 kHz tone at 0.5 steps by at most 0.13 from sample to sample: nothing more at the edges.
  EXPECT_LT(largestStep(out), 0.14f);
  EXPECT_GT(rms(std::vector<float>(tail.begin(), tail.begin() + 60)), 0.05);
  // Frames 130 to 399 make 270, and each must be exactly zero: the fade ends in silence, not in a
  // faint remainder.
  EXPECT_EQ(std::count(tail.begin() + 130, tail.end(), 0.0f), 270);
  turnEventLoop();
  EXPECT_EQ(ended.count(), 1);
}

TEST(MixerShaping, AFreedSoundKeepsItsDataUntilItsVoiceHasFadedOut) {
  Mixer mixer;
  mixer.setShaping(MixerShaping{.receiverFilter = false, .edgeFadeMs = 5});
  const MixerSoundHandle sound = mixer.createSound(tone(1000.0, kRate, 0.5));
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  mixer.play(sound, 1.0, false, MixerBus::Receiver);
  std::vector<float> out = render(mixer, 1200);
  mixer.freeSound(sound);
  turnEventLoop();  // the loop's housekeeping must not free the data under the fading voice
  const std::vector<float> tail = render(mixer, 300);
  out.insert(out.end(), tail.begin(), tail.end());
  EXPECT_LT(largestStep(out), 0.14f);
  // Frame 1210 of the tone lies 10 samples into a 24-sample period, where the sine is 0.5, so a
  // sound value here means the voice still reads its data.
  EXPECT_GT(std::abs(tail[10]), 0.0f);
  EXPECT_EQ(tail.back(), 0.0f);
  turnEventLoop();
  EXPECT_EQ(ended.count(), 0);  // a freed sound is never announced
  // With the fade over, no voice is left that could end, which is reported as -1.
  EXPECT_EQ(mixer.framesUntilNextEnd(kRate), -1);
}

TEST(MixerShaping, WithoutShapingAStopIsImmediateAndBothBusesSumPlainly) {
  Mixer mixer;
  const MixerSoundHandle sound = mixer.createSound(testing::pcmFrom({1000, 1000, 1000, 1000}));
  const MixerVoiceHandle voice = mixer.play(sound, 1.0, false, MixerBus::Receiver);
  EXPECT_EQ(render(mixer, 2), (std::vector<float>{1000.0f / 32768.0f, 1000.0f / 32768.0f}));
  mixer.stopVoice(voice);
  // Two samples of the clip were still to come, so the zeros show that the stop cut them off
  // without a fade.
  EXPECT_EQ(render(mixer, 2), (std::vector<float>{0.0f, 0.0f}));
}

}  // namespace
}  // namespace voxpile
