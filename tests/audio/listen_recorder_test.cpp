// The recording of what the mixer plays: taken while a card's own thread pulls the mixer (clean
// under ThreadSanitizer), and when the event loop falls behind, where the audio thread neither
// waits nor allocates, so states that do not fit the ring are dropped and the recording ends at
// the last state it holds; nothing past it is offered to be heard again.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

#include <QTest>

#include "audio/audio_device.h"
#include "audio/listen_archive.h"
#include "audio/listen_recorder.h"
#include "audio/mixer.h"
#include "audio/mixer_audio_engine.h"
#include "audio/mixer_recording.h"
#include "support/wait.h"

namespace voxpile {
namespace {

TEST(ListenRecorder, AFullRingEndsTheRecordingAtTheLastStateItHolds) {
  Mixer mixer;
  ListenRecorder recorder(mixer);
  recorder.start();
  const QByteArray clip(32, '\x10');  // over within one render
  std::vector<float> buffer(64);
  // Far more changes, each taking effect at its own render, than the ring holds.
  for (int i = 0; i < 400; ++i) {
    const MixerSoundHandle sound = mixer.createSound(clip);
    if (i == 0) recorder.noteCallers({QStringLiteral("K1ABC")});
    recorder.noteSound(sound, clip);
    mixer.play(sound, 0.5, false, MixerBus::Receiver);
    mixer.render(buffer.data(), 64, 1, 48000);
  }
  const QList<EventLogTableData> rows = recorder.takeRows(QStringLiteral("run"));
  EXPECT_FALSE(recorder.isRecording());
  ASSERT_FALSE(rows.isEmpty());
  const EventLogTableData& end = rows.last();
  ASSERT_EQ(end.eventType, ListenRecorder::kEndType);
  const QJsonObject json = QJsonDocument::fromJson(end.payload.toUtf8()).object();
  EXPECT_FALSE(json.value(QStringLiteral("complete")).toBool());
  // The ring held the first states: the end is the last of them, well before the last render.
  const qint64 endFrame = json.value(QStringLiteral("frame")).toInteger();
  EXPECT_GT(endFrame, 0);
  EXPECT_LT(endFrame, 400 * 64 - 64);
  // The station heard first still lies within what was kept.
  const std::optional<ListenWindow> window =
      ListenIndex::fromRows(rows).windowFor(QStringLiteral("K1ABC"), 0);
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->fromFrame, 0);
  EXPECT_LE(window->toFrame, endFrame);
  // Nothing more is noted once it ended.
  mixer.play(mixer.createSound(clip), 0.5, false);
  mixer.render(buffer.data(), 64, 1, 48000);
  EXPECT_TRUE(recorder.takeRows(QStringLiteral("run")).isEmpty());
}

TEST(ListenRecorder, RecordsWhileACardPullsTheMixerFromItsOwnThread) {
  MixerAudioEngine engine(makeNullAudioDevice());
  engine.initialize();
  ListenRecorder& recorder = *engine.listenRecorder();
  recorder.start();
  QList<EventLogTableData> rows;
  const QByteArray clip(9600, '\x20');
  std::vector<std::unique_ptr<AudioSegment>> segments;
  for (int i = 0; i < 12; ++i) {
    recorder.noteCallers({QStringLiteral("K%1AA").arg(i)});
    segments.push_back(engine.createSegment(clip, MixerBus::Receiver));
    segments.back()->start();
    // The card's thread renders on meanwhile: a few of its buffers.
    const qint64 before = engine.mixer().renderedFrames();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.mixer().renderedFrames() > before + 1024; }, 5000));
    // Every other one is cut short, while the card may be rendering it.
    if (i % 2 == 1) waitOrThrow(segments.back()->stop());
    rows.append(recorder.takeRows(QStringLiteral("run")));
  }
  rows.append(recorder.finish(QStringLiteral("run")));
  engine.shutdown();

  std::vector<MixerSnapshot> states;
  int stations = 0;
  for (const EventLogTableData& row : rows) {
    if (row.eventType == ListenRecorder::kStationType) ++stations;
    if (row.eventType != ListenRecorder::kStatesType) continue;
    const QJsonObject json = QJsonDocument::fromJson(row.payload.toUtf8()).object();
    for (const MixerSnapshot& state : decodeMixerStates(json.value(QStringLiteral("states")).toString())) {
      states.push_back(state);
    }
  }
  EXPECT_EQ(stations, 12);
  ASSERT_GE(states.size(), 12u);
  for (std::size_t i = 1; i < states.size(); ++i) EXPECT_GT(states[i].frame, states[i - 1].frame);
  EXPECT_EQ(rows.last().eventType, ListenRecorder::kEndType);
}

}  // namespace
}  // namespace voxpile
