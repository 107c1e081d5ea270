// The engine adapter over our mixer: start-up switches, segments and the noise bed's token.
#include "audio/mixer_audio_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/manual_scheduler.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using ::testing::HasSubstr;

class RefusingDevice : public AudioDevice {
 public:
  void open(Mixer&) override { throw AudioDeviceError("no such device: hw:9"); }
  void close() override {}
  bool isOpen() const override { return false; }
  int bufferFrames() const override { return 0; }
  int sampleRate() const override { return 0; }
};

TEST(MixerAudioEngineTest, StartUpHonoursTheSwitchAndSurvivesARefusingDevice) {
  {
    LogCapture capture;
    qputenv("VOXPILE_DISABLE_AUDIO", "1");
    MixerAudioEngine engine;
    initAudio(engine);
    qunsetenv("VOXPILE_DISABLE_AUDIO");
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_THAT(capture.lines().join('\n').toStdString(),
                HasSubstr(R"(msg="SoLoud init skipped by environment")"));
    EXPECT_THROW(engine.createSegment(QByteArray(100, '\0'), MixerBus::Direct), std::runtime_error);
  }
  {
    LogCapture capture;
    MixerAudioEngine engine(std::make_unique<RefusingDevice>());
    initAudio(engine);
    EXPECT_FALSE(engine.isInitialized());
    const std::string lines = capture.lines().join('\n').toStdString();
    EXPECT_THAT(lines, HasSubstr(R"(msg="SoLoud init failed, audio disabled")"));
    EXPECT_THAT(lines, HasSubstr("hw:9"));
  }
  {
    LogCapture capture;
    MixerAudioEngine engine;
    initAudio(engine);
    EXPECT_TRUE(engine.isInitialized());
    EXPECT_THAT(capture.lines().join('\n').toStdString(), HasSubstr(R"(msg="SoLoud initialized")"));
    engine.shutdown();
    EXPECT_FALSE(engine.isInitialized());
  }
}

TEST(MixerAudioEngineTest, SegmentPlaysOnceAndAnnouncesItsEnd) {
  MixerAudioEngine engine;
  engine.initialize();
  std::unique_ptr<AudioSegment> segment = engine.createSegment(QByteArray(480, '\x10'), MixerBus::Direct);
  int ends = 0;
  QObject::connect(segment.get(), &AudioSegment::finished, [&] { ++ends; });
  EXPECT_FALSE(segment->hasVoice());
  segment->start();
  EXPECT_TRUE(segment->hasVoice());
  std::vector<float> out(400);
  engine.mixer().render(out.data(), 240, 1, 24000);
  EXPECT_GT(out[0], 0.0f);
  // The mixer announces the end through the event loop as soon as the render is over.
  ManualScheduler::drainEvents();
  EXPECT_EQ(ends, 1);
  waitOrThrow(segment->dispose());

  EXPECT_THROW(engine.createSegment(QByteArray(MixerAudioEngine::kMaxClipBytes + 2, '\0'),
                                    MixerBus::Direct),
               std::length_error);
}

TEST(MixerAudioEngineTest, ABedStoppedWhileItLoadsIsNeverPlayed) {
  MixerAudioEngine engine;
  engine.initialize();
  const QByteArray bed(4800, '\x20');

  // Stopped while it was decoded: the late bed is freed, not played.
  const qint64 tokenBefore = engine.bedToken();
  QCoro::Task<bool> starting = engine.startNoiseBed(bed, 0.5);
  waitOrThrow(engine.stopNoiseBed());
  EXPECT_FALSE(waitOrThrow(std::move(starting)));
  EXPECT_EQ(engine.bedVoice(), 0u);
  // The start stopped the (absent) old bed and took a token; the stop took the next one.
  EXPECT_EQ(engine.bedToken(), tokenBefore + 3);

  // Two starts: the second stops the first before playing, so one bed loops.
  EXPECT_TRUE(waitOrThrow(engine.startNoiseBed(bed, 0.5)));
  const MixerVoiceHandle first = engine.bedVoice();
  EXPECT_TRUE(waitOrThrow(engine.startNoiseBed(bed, 0.25)));
  EXPECT_FALSE(engine.mixer().isVoiceActive(first));
  EXPECT_TRUE(engine.mixer().isVoiceActive(engine.bedVoice()));
  EXPECT_DOUBLE_EQ(engine.mixer().voiceVolume(engine.bedVoice()), 0.25);

  engine.fadeNoiseBedVolume(0, 0.1);
  EXPECT_DOUBLE_EQ(engine.mixer().voiceVolume(engine.bedVoice()), 0.1);

  // Nothing plays on an engine that is down, and the empty clip is no bed.
  EXPECT_FALSE(waitOrThrow(engine.startNoiseBed(QByteArray(), 0.5)));
  engine.shutdown();
  EXPECT_FALSE(waitOrThrow(engine.startNoiseBed(bed, 0.5)));
}

}  // namespace
}  // namespace voxpile
