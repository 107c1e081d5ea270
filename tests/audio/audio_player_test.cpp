// The player's queueing, watchdog, reset and noise-bed logic against a scripted engine.
#include "audio/audio_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

#include "common/manual_scheduler.h"
#include "training/audio_training_profile.h"
#include "support/log_capture.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace Qt::StringLiterals;

class ScriptedEngine;

class ScriptedSegment : public AudioSegment {
 public:
  ScriptedSegment(ScriptedEngine& engine, QByteArray clip)
      : engine_(engine), clip_(std::move(clip)) {}
  void start() override;
  QCoro::Task<void> stop() override;
  QCoro::Task<void> dispose() override;
  bool hasVoice() const override { return voice_; }

  // The engine reports the end of the clip.
  void finishPlaying() { emit finished(); }
  const QByteArray& clip() const { return clip_; }

 private:
  ScriptedEngine& engine_;
  QByteArray clip_;
  bool voice_ = false;
};

// Records what the player asks of it; clips whose first byte is 'X' cannot be queued, 'S' cannot
// start, 'V' get no voice, 'F' can be neither stopped nor freed.
class ScriptedEngine : public AudioEngine {
 public:
  std::unique_ptr<AudioSegment> createSegment(const QByteArray& pcm, MixerBus bus) override {
    if (pcm.startsWith('X')) throw std::runtime_error("engine full");
    calls << QStringLiteral("create %1").arg(QString::fromLatin1(pcm.left(1)));
    buses << bus;
    auto segment = std::make_unique<ScriptedSegment>(*this, pcm);
    segments.push_back(segment.get());
    QObject::connect(segment.get(), &QObject::destroyed,
                     [this, raw = segment.get()] { std::erase(segments, raw); });
    return segment;
  }
  bool isInitialized() const override { return initialized; }
  QCoro::Task<bool> startNoiseBed(QByteArray, double volume) override {
    calls << QStringLiteral("bed start %1").arg(volume);
    const bool result = bedStartResults.isEmpty() ? true : bedStartResults.takeFirst();
    co_return result;
  }
  QCoro::Task<void> stopNoiseBed() override {
    calls << QStringLiteral("bed stop");
    if (bedStopFails) throw std::runtime_error("bed stuck");
    co_return;
  }
  void fadeNoiseBedVolume(qint64 durationMs, double volume) override {
    calls << QStringLiteral("fade %1 %2").arg(durationMs).arg(volume);
  }
  void setShaping(std::optional<MixerShaping> shaping) override {
    calls << (shaping ? QStringLiteral("shaped") : QStringLiteral("plain"));
  }

  ScriptedSegment* playing() const {
    for (ScriptedSegment* segment : segments) {
      if (segment->hasVoice()) return segment;
    }
    return nullptr;
  }

  bool initialized = true;
  bool bedStopFails = false;
  QList<bool> bedStartResults;
  QStringList calls;
  QList<MixerBus> buses;  // of every clip created
  std::vector<ScriptedSegment*> segments;
};

void ScriptedSegment::start() {
  if (clip_.startsWith('S')) throw std::runtime_error("device gone");
  voice_ = !clip_.startsWith('V');
  engine_.calls << QStringLiteral("start %1").arg(QString::fromLatin1(clip_.left(1)));
}

QCoro::Task<void> ScriptedSegment::stop() {
  engine_.calls << QStringLiteral("stop %1").arg(QString::fromLatin1(clip_.left(1)));
  voice_ = false;
  if (clip_.startsWith('F')) throw std::runtime_error("voice stuck");
  co_return;
}

QCoro::Task<void> ScriptedSegment::dispose() {
  engine_.calls << QStringLiteral("dispose %1").arg(QString::fromLatin1(clip_.left(1)));
  voice_ = false;
  if (clip_.startsWith('F')) throw std::runtime_error("sound stuck");
  co_return;
}

QByteArray clipOf(char tag, int bytes = 4800) { return QByteArray(bytes, tag); }

class AudioPlayerTest : public ::testing::Test {
 protected:
  AudioPlayerTest() : engine(std::make_shared<ScriptedEngine>()), player(engine, scheduler) {}

  // The calls of one kind, in order.
  QStringList callsStartingWith(const QString& prefix) const {
    QStringList matching;
    for (const QString& call : engine->calls) {
      if (call.startsWith(prefix)) matching << call;
    }
    return matching;
  }

  void finishPlaying() {
    ASSERT_NE(engine->playing(), nullptr);
    engine->playing()->finishPlaying();
    ManualScheduler::drainEvents();
  }

  ManualScheduler scheduler;
  std::shared_ptr<ScriptedEngine> engine;
  AudioPlayer player;
};

TEST_F(AudioPlayerTest, IgnoresClipsWhileStoppedAndEmptyClipsAlways) {
  player.addAudioData(clipOf('A'));
  EXPECT_TRUE(player.isIdle());
  waitOrThrow(player.startPlay());
  player.addAudioData(QByteArray());
  EXPECT_TRUE(player.isIdle());
  player.addAudioData(clipOf('B'));
  EXPECT_FALSE(player.isIdle());
  player.stopPlay();
  ManualScheduler::drainEvents();
  EXPECT_TRUE(player.isIdle());
  player.addAudioData(clipOf('C'));
  EXPECT_TRUE(player.isIdle());
  EXPECT_EQ(callsStartingWith(QStringLiteral("create")), QStringList{QStringLiteral("create B")});
}

TEST_F(AudioPlayerTest, PlaysClipsOneAfterAnotherAndResetCutsTheQueue) {
  waitOrThrow(player.startPlay());
  player.addAudioData(clipOf('A'));
  player.addAudioData(clipOf('B'));
  EXPECT_EQ(callsStartingWith(QStringLiteral("start")), QStringList{QStringLiteral("start A")});
  finishPlaying();
  EXPECT_EQ(callsStartingWith(QStringLiteral("start")),
            (QStringList{QStringLiteral("start A"), QStringLiteral("start B")}));

  player.addAudioData(clipOf('C'));
  player.addAudioData(clipOf('D'), {.isResetCurrentStream = true});
  ManualScheduler::drainEvents();
  // B was cut off with its voice stopped, C never started, D plays.
  EXPECT_THAT(engine->calls.mid(engine->calls.indexOf(QStringLiteral("start B")) + 1),
              ElementsAre(QStringLiteral("stop B"), QStringLiteral("dispose B"),
                          QStringLiteral("create D"), QStringLiteral("start D")));
  finishPlaying();
  EXPECT_TRUE(player.isIdle());
  // A finished clip is freed without stopping its voice.
  EXPECT_FALSE(engine->calls.contains(QStringLiteral("stop A")));
}

TEST_F(AudioPlayerTest, TimersOfAClipThatWasCutOffDoNotEndItsSuccessor) {
  waitOrThrow(player.startPlay());
  player.addAudioData(clipOf('A', 96000));  // watchdog due at 2 s + 3 s
  scheduler.advance(2000);
  player.addAudioData(clipOf('C'), {.isResetCurrentStream = true});  // due at 2 s + 3.1 s
  scheduler.advance(3050);
  ASSERT_NE(engine->playing(), nullptr);
  EXPECT_EQ(engine->playing()->clip(), clipOf('C'));
  scheduler.advance(50);
  EXPECT_TRUE(player.isIdle());
}

TEST_F(AudioPlayerTest, WatchdogEndsAClipWhoseEndNeverComes) {
  EXPECT_EQ(AudioPlayer::defaultEstimateDuration(48000), 1'000'000);
  waitOrThrow(player.startPlay());
  player.addAudioData(clipOf('A', 48000));  // one second
  player.addAudioData(clipOf('B'));
  scheduler.advance(3999);
  EXPECT_EQ(callsStartingWith(QStringLiteral("start")).size(), 1);
  scheduler.advance(1);
  EXPECT_EQ(callsStartingWith(QStringLiteral("start")),
            (QStringList{QStringLiteral("start A"), QStringLiteral("start B")}));

  // Both the estimate and the slack can be set: 2 ms per byte plus 500 ms.
  player.setEstimateDuration([](qsizetype bytes) { return qint64{bytes} * 2000; });
  player.setWatchdogSlackMs(500);
  player.addAudioData(clipOf('C', 100), {.isResetCurrentStream = true});
  scheduler.advance(699);
  EXPECT_FALSE(player.isIdle());
  scheduler.advance(1);
  EXPECT_TRUE(player.isIdle());
}

// A clip that cannot be queued, started or given a voice is skipped, and what waits behind it
// plays; the player is idle as soon as nothing plays and nothing waits, so callers polling
// isIdle() never hang.
TEST_F(AudioPlayerTest, ClipsThatCannotPlayAreSkippedWithoutStallingTheQueue) {
  LogCapture capture;
  waitOrThrow(player.startPlay());
  player.addAudioData(clipOf('A'));
  player.addAudioData(clipOf('X'));
  player.addAudioData(clipOf('S'));
  player.addAudioData(clipOf('V'));
  player.addAudioData(clipOf('B'));
  finishPlaying();  // A ends; X, S and V fail one after another and B starts
  EXPECT_EQ(callsStartingWith(QStringLiteral("start")),
            (QStringList{QStringLiteral("start A"), QStringLiteral("start V"),
                         QStringLiteral("start B")}));
  EXPECT_FALSE(player.isIdle());
  finishPlaying();
  EXPECT_TRUE(player.isIdle());

  player.addAudioData(clipOf('X'));
  EXPECT_TRUE(player.isIdle());
  const QString lines = capture.lines().join(QLatin1Char('\n'));
  EXPECT_THAT(lines.toStdString(), HasSubstr("failed to queue audio segment"));
  EXPECT_THAT(lines.toStdString(), HasSubstr("failed to play audio segment"));
  EXPECT_THAT(lines.toStdString(),
              HasSubstr("audio voice could not be allocated, skipping segment"));
}

// Errors of an engine that cannot stop or free what the player is done with change nothing for
// the player, but each one is logged.
TEST_F(AudioPlayerTest, EngineErrorsWhileCleaningUpAreLoggedAndPlayGoesOn) {
  LogCapture capture;
  waitOrThrow(player.startPlay());
  player.addAudioData(clipOf('F'));
  player.addAudioData(clipOf('B'), {.isResetCurrentStream = true});
  ManualScheduler::drainEvents();
  ASSERT_NE(engine->playing(), nullptr);
  EXPECT_EQ(engine->playing()->clip(), clipOf('B'));
  engine->bedStopFails = true;
  player.stopPlay();
  ManualScheduler::drainEvents();
  EXPECT_TRUE(player.isIdle());

  const QStringList lines = capture.lines();
  for (const char* expected : {"failed to stop audio segment", "failed to free audio segment",
                               "failed to stop noise bed"}) {
    const QStringList matching = lines.filter(QString::fromLatin1(expected));
    ASSERT_EQ(matching.size(), 1) << expected;
    EXPECT_THAT(matching.first().toStdString(), HasSubstr("audio.player")) << expected;
  }
  EXPECT_THAT(lines.join(QLatin1Char('\n')).toStdString(), HasSubstr("voice stuck"));
  EXPECT_THAT(lines.join(QLatin1Char('\n')).toStdString(), HasSubstr("bed stuck"));
  EXPECT_TRUE(lines.filter(QStringLiteral("unhandled error")).isEmpty());
}

TEST_F(AudioPlayerTest, WithoutAnEngineEveryClipIsDroppedAndThePlayerStaysIdle) {
  LogCapture capture;
  engine->initialized = false;
  player.setTrainingProfile(AudioTrainingProfile::fromDifficulty(1, TrainingDifficulty::Standard));
  waitOrThrow(player.startPlay());
  player.addAudioData(clipOf('A'));
  player.addAudioData(clipOf('B'), {.isMyAudio = true});
  EXPECT_TRUE(player.isIdle());
  EXPECT_TRUE(callsStartingWith(QStringLiteral("create")).isEmpty());
  EXPECT_TRUE(callsStartingWith(QStringLiteral("bed start")).isEmpty());
  EXPECT_EQ(capture.lines()
                .filter(QStringLiteral("audio engine not initialized, dropping segment"))
                .size(),
            2);
}

TEST_F(AudioPlayerTest, DucksTheBedUnderClipsAndReleasesItWhenTheQueueRunsDry) {
  const auto profile = AudioTrainingProfile::fromDifficulty(5, TrainingDifficulty::Advanced);
  const double bed = profile.noiseBedVolume();
  player.setTrainingProfile(profile);
  waitOrThrow(player.startPlay());
  player.addAudioData(clipOf('A'), {.isMyAudio = true});
  player.addAudioData(clipOf('B'));
  finishPlaying();
  finishPlaying();
  EXPECT_EQ(callsStartingWith(QStringLiteral("fade")),
            (QStringList{QStringLiteral("fade 30 0"), QStringLiteral("fade 30 %1").arg(0.45 * bed),
                         QStringLiteral("fade 350 %1").arg(bed)}));
}

TEST_F(AudioPlayerTest, EffectsApplyToCallersInQueueingOrderAndNeverToTheOperator) {
  const auto profile = AudioTrainingProfile::fromDifficulty(11, TrainingDifficulty::Advanced);
  player.setTrainingProfile(profile);
  waitOrThrow(player.startPlay());
  QByteArray speech(9600, '\0');
  for (int i = 0; i < speech.size(); i += 2) speech[i + 1] = static_cast<char>((i / 2) % 64);
  player.addAudioData(speech);
  player.addAudioData(speech, {.isMyAudio = true});
  player.addAudioData(speech);

  AudioTrainingEffects expected(profile);
  const QByteArray first = expected.apply(speech);
  const QByteArray third = expected.apply(speech);
  ASSERT_NE(first, third);  // the chain runs on from clip to clip
  QList<QByteArray> played;
  for (int i = 0; i < 3; ++i) {
    played << engine->playing()->clip();
    finishPlaying();
  }
  EXPECT_EQ(played, (QList<QByteArray>{first, speech, third}));
  // Plain too, what is heard from the band goes through the receiver (which then adds nothing).
  EXPECT_EQ(engine->buses,
            (QList<MixerBus>{MixerBus::Receiver, MixerBus::Direct, MixerBus::Receiver}));
}

TEST_F(AudioPlayerTest, BedStartsOnceAndAFailedStartIsRetriedWithTheNextClip) {
  const auto profile = AudioTrainingProfile::fromDifficulty(5, TrainingDifficulty::Standard);
  engine->bedStartResults = {false, true};
  player.setTrainingProfile(profile);
  EXPECT_TRUE(callsStartingWith(QStringLiteral("bed start")).isEmpty());  // stopped: no bed yet
  waitOrThrow(player.startPlay());
  ManualScheduler::drainEvents();
  EXPECT_EQ(callsStartingWith(QStringLiteral("bed start")).size(), 1);
  player.addAudioData(clipOf('A'));  // the failed start is tried again
  EXPECT_EQ(callsStartingWith(QStringLiteral("bed start")).size(), 2);
  finishPlaying();
  player.addAudioData(clipOf('B'));  // it plays now: no further start
  EXPECT_EQ(callsStartingWith(QStringLiteral("bed start")).size(), 2);

  // Ending the profile while playing stops the bed; stopping playback stops it again.
  engine->calls.clear();
  player.setTrainingProfile(std::nullopt);
  ManualScheduler::drainEvents();
  EXPECT_EQ(callsStartingWith(QStringLiteral("bed stop")).size(), 1);
  player.stopPlay();
  ManualScheduler::drainEvents();
  EXPECT_EQ(callsStartingWith(QStringLiteral("bed stop")).size(), 2);
  EXPECT_TRUE(player.isStopped());
  EXPECT_TRUE(player.isIdle());
}

// A speech-like clip: a ramp pattern, not silence, so effects change it.
QByteArray speechLike(int samples = 4800) {
  QByteArray speech(samples * 2, '\0');
  for (int i = 0; i < speech.size(); i += 2) speech[i + 1] = static_cast<char>((i / 2) % 64);
  return speech;
}

TEST_F(AudioPlayerTest, AsABandStationsAnswerAfterTheirDelayThroughTheReceiverOverABedThatNeverDucks) {
  const auto profile =
      AudioTrainingProfile::fromDifficulty(5, TrainingDifficulty::Standard, 1.0, BandConditions{});
  player.setTrainingProfile(profile);
  EXPECT_TRUE(player.isBand());
  waitOrThrow(player.startPlay());
  ManualScheduler::drainEvents();
  BandEffects expected(5, TrainingDifficulty::Standard, BandConditions{});
  EXPECT_EQ(callsStartingWith(QStringLiteral("shaped")).size(), 1);
  // The bed fades in from silence.
  EXPECT_EQ(callsStartingWith(QStringLiteral("bed start")), QStringList{u"bed start 0"_s});
  EXPECT_EQ(callsStartingWith(QStringLiteral("fade")),
            QStringList{QStringLiteral("fade 60 %1").arg(expected.noiseBedVolume())});

  const QByteArray speech = speechLike();
  player.addAudioData(speech, {.isMyAudio = true});
  player.addStationAudio({CallerClip{speech, u"K1ABC"_s}});
  ASSERT_NE(engine->playing(), nullptr);
  EXPECT_EQ(engine->playing()->clip(), expected.transmit(speech));
  finishPlaying();
  // Queued behind the operator: the station takes its own time to answer.
  const ReceivedClip answer = expected.receive(speech, u"K1ABC"_s);
  ASSERT_GE(answer.replyDelayMs, 200);
  EXPECT_EQ(engine->playing()->clip(),
            QByteArray(answer.replyDelayMs * 24 * 2, '\0') + answer.pcm);
  finishPlaying();
  // Long after the operator spoke, a station starts at once.
  scheduler.advance(2'000);
  player.addStationAudio({CallerClip{speech, u"K1ABC"_s}});
  EXPECT_EQ(engine->playing()->clip(), expected.receive(speech, u"K1ABC"_s).pcm);
  finishPlaying();

  // The operator directly, stations through the receiver; the bed was never moved again.
  EXPECT_EQ(engine->buses,
            (QList<MixerBus>{MixerBus::Direct, MixerBus::Receiver, MixerBus::Receiver}));
  EXPECT_EQ(callsStartingWith(QStringLiteral("fade")).size(), 1);

  // A plain session afterwards tells the engine to stop shaping.
  player.setTrainingProfile(AudioTrainingProfile::fromDifficulty(5, TrainingDifficulty::Standard));
  EXPECT_FALSE(player.isBand());
  EXPECT_EQ(callsStartingWith(QStringLiteral("plain")).size(), 1);
}

}  // namespace
}  // namespace voxpile
