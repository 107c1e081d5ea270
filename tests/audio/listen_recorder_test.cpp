// The recording of what the mixer plays when the event loop falls behind: the audio thread never
// waits or allocates for it, so states that do not fit the ring are dropped, and the recording
// then ends at the last state it holds; nothing past it is offered to be heard again.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

#include "audio/listen_archive.h"
#include "audio/listen_recorder.h"
#include "audio/mixer.h"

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

}  // namespace
}  // namespace voxpile
