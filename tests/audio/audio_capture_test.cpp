// The microphone through SDL's real capture path, fed from a file by SDL's disk driver.
#include "audio/audio_capture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "audio/keyer_clip.h"
#include "support/scoped_env.h"

namespace voxpile {
namespace {

using testing::ScopedEnv;

const char* const kSpeech = VOXPILE_SOURCE_DIR "/tests/audio/fixtures/cq_contest_24k_s16le.raw";

QByteArray speech() {
  QFile file(QString::fromUtf8(kSpeech));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

TEST(SdlAudioCapture, RecordsSpeechFromTheDefaultInput) {
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnv input("SDL_DISKAUDIOFILEIN", kSpeech);
  const QByteArray fed = speech();
  const int fedMs = int(pcmDurationMs(fed));

  const std::unique_ptr<AudioCapture> capture = makeSdlAudioCapture();
  capture->start(kLongestRecordingMs);
  ASSERT_TRUE(capture->isCapturing());
  float loudest = 0.0f;
  // The disk driver reads at the pace of a real microphone; a loaded machine may lag behind.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        loudest = std::max(loudest, capture->level());
        return capture->capturedMs() >= fedMs;
      },
      30000));
  const QByteArray heard = capture->stop();
  EXPECT_FALSE(capture->isCapturing());
  EXPECT_TRUE(capture->stop().isEmpty());

  // Same format in and out: the samples arrive as they were spoken.
  ASSERT_GE(heard.size(), fed.size());
  EXPECT_EQ(heard.first(fed.size()), fed);
  EXPECT_GT(loudest, 0.3f) << "the meter saw the words";
  // Half a second of silence before, and silence after the file ran out, are cut away.
  const qint64 kept = pcmDurationMs(trimSilence(heard));
  EXPECT_LT(kept, fedMs - 800);
  EXPECT_GT(kept, 900);
}

TEST(SdlAudioCapture, StopsKeepingSamplesAtItsLimit) {
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  const ScopedEnv input("SDL_DISKAUDIOFILEIN", kSpeech);
  const std::unique_ptr<AudioCapture> capture = makeSdlAudioCapture();
  capture->start(300);
  ASSERT_TRUE(QTest::qWaitFor([&] { return capture->isFull(); }, 30000));
  EXPECT_EQ(pcmDurationMs(capture->stop()), 300);
}

TEST(SdlAudioCapture, AnInputThatCannotBeOpenedIsSaidInASentence) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* driver;
    QString input;
  } cases[] = {
      {"disk", dir.filePath(QStringLiteral("no-such-microphone.raw"))},
      {"no-such-driver", QString()},
  };
  for (const auto& c : cases) {
    const ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
    const ScopedEnv input("SDL_DISKAUDIOFILEIN", c.input.toUtf8());
    const std::unique_ptr<AudioCapture> capture = makeSdlAudioCapture();
    try {
      capture->start(1000);
      ADD_FAILURE() << c.driver << ": opened";
    } catch (const AudioCaptureError& error) {
      EXPECT_EQ(error.reason(), AudioCaptureError::Reason::OpenFailed) << c.driver;
      EXPECT_TRUE(QString::fromStdString(error.what())
                      .startsWith(QStringLiteral("The microphone could not be opened (")))
          << error.what();
    }
    EXPECT_FALSE(capture->isCapturing());
  }
}

}  // namespace
}  // namespace voxpile
