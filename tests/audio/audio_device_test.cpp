/*
 * Runs audio devices against a real Mixer and checks that they pull its sound, report their format
 * while open and go quiet once closed. The SDL device writes to a file through the disk driver,
 * and that file is compared sample by sample with what a second mixer renders directly. Failed
 * opens must carry SDL's message and leave its audio subsystem shut down. The null device has no
 * output to inspect, so it is judged by elapsed time and by the progress of a volume fade.
 */
#include "audio/audio_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <optional>
#include <vector>

#include "audio/mixer.h"
#include "audio/pcm_test_helpers.h"
#include "support/scoped_env.h"

namespace voxpile {
namespace {

using testing::ScopedEnv;

// 0.1 s of a clip with no silent sample, so where it starts in the output shows.
std::vector<int> tenthOfASecond() {
  std::vector<int> samples(2400);
  for (std::size_t k = 0; k < samples.size(); ++k) {
    // Magnitudes stay between 3000 and 22999, and the sign flips every 300 samples. For k = 300,
    // 29100 % 20000 is 9100, giving -12100.
    samples[k] = (3000 + static_cast<int>(k * 97 % 20000)) * ((k / 300) % 2 == 0 ? 1 : -1);
  }
  return samples;
}

TEST(SdlAudioDevice, PlaysTheMixerThroughSdlsDiskDriverAt48kHzStereo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("out.raw"));
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnv file("SDL_DISKAUDIOFILE", QFile::encodeName(path));

  const QByteArray clip = testing::pcmFrom(tenthOfASecond());
  Mixer mixer;
  // The spy has to exist before the clip plays, or an early end signal would be missed.
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  // Declared after the mixer and so destroyed before it, which keeps the device from outliving
  // what it pulls from.
  const std::unique_ptr<AudioDevice> device = makeSdlAudioDevice();
  device->open(mixer);
  ASSERT_TRUE(device->isOpen());
  EXPECT_EQ(device->sampleRate(), 48000);
  EXPECT_GT(device->bufferFrames(), 0);
  EXPECT_LE(device->bufferFrames(), 512);

  mixer.play(mixer.createSound(clip), 1.0, false);
  // SDL's disk driver writes at the pace of a real card; a loaded machine may lag far behind.
  ASSERT_TRUE(ended.wait(30000));
  device->close();
  // Closing a second time must be harmless.
  device->close();
  EXPECT_FALSE(device->isOpen());
  EXPECT_EQ(device->sampleRate(), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

  QFile raw(path);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  // One stereo frame is two 4-byte floats, so a whole number of frames is a multiple of 8 bytes.
  ASSERT_EQ(bytes.size() % 8, 0);
  std::vector<float> written(static_cast<std::size_t>(bytes.size()) / sizeof(float));
  std::memcpy(written.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));

  // What the clip is at 48 kHz stereo, as the mixer renders it.
  Mixer reference;
  reference.play(reference.createSound(clip), 1.0, false);
  // The 2400 samples at 24 kHz last 0.1 s, which is 4800 frames at 48 kHz, or 9600 floats in
  // stereo.
  std::vector<float> expected(4800 * 2);
  reference.render(expected.data(), 4800, 2, 48000);

  std::size_t start = 0;
  while (start < written.size() && written[start] == 0.0f) ++start;
  ASSERT_EQ(start % 2, 0u) << "the clip starts on a frame";
  ASSERT_GE(written.size() - start, expected.size()) << "the whole clip reached the file";
  double clipEnergy = 0.0;
  double writtenEnergy = 0.0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(written[start + i], expected[i]) << i;
    clipEnergy += static_cast<double>(expected[i]) * expected[i];
  }
  for (const float sample : written) writtenEnergy += static_cast<double>(sample) * sample;
  EXPECT_GT(clipEnergy, 0.0);
  // Exact equality works here: zeros add nothing, and the clip's samples are summed in the same
  // order both times. Any stray sound outside the clip would raise the written sum.
  EXPECT_EQ(writtenEnergy, clipEnergy) << "silence before and after the clip";
}

TEST(SdlAudioDevice, OpenFailureCarriesSdlsReasonAndLeavesSdlAudioDown) {
  struct Case {
    const char* driver;
    const char* file;
    const char* says;  // part of SDL's own text the error carries
  };
  // The first case fails on the driver's name, the second on an output file whose directory does
  // not exist.
  for (const Case c : {Case{"no-such-driver", "out.raw", "no-such-driver"},
                       Case{"disk", "/nonexistent-dir/out.raw", "/nonexistent-dir/out.raw"}}) {
    SCOPED_TRACE(c.driver);
    const ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    const ScopedEnv file("SDL_DISKAUDIOFILE", c.file);
    Mixer mixer;
    const std::unique_ptr<AudioDevice> device = makeSdlAudioDevice();
    try {
      device->open(mixer);
      // Records the failure without leaving the loop body, so the state checks below still run.
      ADD_FAILURE() << "opened";
    } catch (const AudioDeviceError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(device->bufferFrames(), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // Closing a device that never opened must also be harmless.
    device->close();
  }
}

TEST(NullAudioDevice, PlaysClipsOutInRealTimeAndStopsPullingWhenClosed) {
  Mixer mixer;
  QSignalSpy ended(&mixer, &Mixer::soundEnded);
  const std::unique_ptr<AudioDevice> device = makeNullAudioDevice();
  device->open(mixer);
  EXPECT_TRUE(device->isOpen());
  EXPECT_EQ(device->sampleRate(), 48000);
  EXPECT_EQ(device->bufferFrames(), 512);

  QElapsedTimer clock;
  clock.start();
  const MixerSoundHandle sound = mixer.createSound(testing::pcmFrom(tenthOfASecond()));
  mixer.play(sound, 1.0, false);
  ASSERT_TRUE(ended.wait(30000));
  // The 20 ms of tolerance is a little under two buffers, as 512 frames at 48 kHz last about 10.7
  // ms.
  EXPECT_GE(clock.elapsed(), 80) << "a tenth of a second of sound is not rendered at once";

  device->close();
  device->close();
  EXPECT_FALSE(device->isOpen());
  EXPECT_EQ(device->sampleRate(), 0);
  // Nothing renders the mixer any more: its fade makes no progress while the same fade on an open
  // device runs to its end.
  const MixerVoiceHandle voice = mixer.play(sound, 1.0, true);
  mixer.fadeVolume(voice, 0.0, 20);
  Mixer reference;
  const MixerVoiceHandle referenceVoice =
      reference.play(reference.createSound(testing::pcmFrom(tenthOfASecond())), 1.0, true);
  reference.fadeVolume(referenceVoice, 0.0, 20);
  const std::unique_ptr<AudioDevice> running = makeNullAudioDevice();
  running->open(reference);
  // The identical 20 ms fade finishing here shows that enough real time has passed for the closed
  // device's fade to have moved, had anything still rendered it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reference.voiceVolume(referenceVoice) == 0.0; }, 30000));
  running->close();
  EXPECT_EQ(mixer.voiceVolume(voice), 1.0);
}

}  // namespace
}  // namespace voxpile
