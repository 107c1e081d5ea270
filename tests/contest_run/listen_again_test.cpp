// Hearing a contact again gives, sample for sample, what the session played over that contact,
// even though the sound card asked for its buffers at irregular sizes and moments: a pile-up
// session with band conditions on, its output captured as the card took it, then early, late
// and pile-up contacts rendered again from the database alone.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "audio/listen_archive.h"
#include "audio/listen_recorder.h"
#include "audio/mixer_recording.h"
#include "audio/mixer_replay.h"
#include "support/band_session.h"
#include "support/scripted_operator.h"
#include "support/session_harness.h"
#include "support/wait.h"

namespace voxpile {
namespace {

constexpr int kRate = 48000;

SessionHarness::Options irregularCardSession() {
  SessionHarness::Options options;
  options.modeId = QStringLiteral("pileup");
  options.durationMinutes = 3;
  options.audioSeed = 777;
  options.outputRate = kRate;
  options.band = BandConditions{};
  // A card that pulls every 7 ms, in buffers that are never the same size twice running.
  options.devicePeriodMs = 7;
  options.deviceBufferPattern = {512, 37, 480, 1, 333, 1024, 96, 257};
  return options;
}

double rms(const float* samples, qint64 count) {
  double sum = 0.0;
  for (qint64 i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
  return count > 0 ? std::sqrt(sum / double(count)) : 0.0;
}

QList<EventLogTableData> listenIndexRows(SessionHarness& h, const QString& runId) {
  QList<EventLogTableData> rows = h.eventRows(runId, ListenRecorder::kStationType.toString());
  rows.append(h.eventRows(runId, ListenRecorder::kEndType.toString()));
  return rows;
}

TEST(ListenAgain, ContactsRenderedAgainFromTheLogAreTheSessionsOutputToTheSample) {
  SessionHarness h(irregularCardSession());
  std::vector<float> output;
  h.device().setSink([&](const float* samples, int frames, qint64) {
    output.insert(output.end(), samples, samples + frames);
  });
  QList<TrainingRunEvent> answers;
  {
    ScriptedOperator op(h);
    h.start();
    while (h.isRunning()) {
      if (!op.workContact()) break;
      if (h.answers().size() > answers.size()) answers = h.answers();
    }
  }
  const QString runId = h.runId();
  ASSERT_TRUE(h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 10'000));
  h.advance(2'000);
  h.device().renderDue();

  const QList<QsoTableData> qsos = h.qsos();
  ASSERT_GE(qsos.size(), 6);
  const ListenIndex index = ListenIndex::fromRows(listenIndexRows(h, runId));
  ASSERT_FALSE(index.isEmpty());

  // The first, the last and a contact that began in a pile-up.
  QList<qsizetype> picked = {0, qsos.size() - 1};
  for (qsizetype i = 1; i + 1 < qsos.size(); ++i) {
    const bool pileup = std::any_of(answers.begin(), answers.end(), [&](const TrainingRunEvent& a) {
      return a.callsign() == qsos[i].callsignCorrect && a.pileupCallsigns().size() >= 2;
    });
    if (pileup) {
      picked.append(i);
      break;
    }
  }
  ASSERT_EQ(picked.size(), 3) << "no contact began in a pile-up";

  for (const qsizetype i : picked) {
    const QsoTableData& qso = qsos[i];
    SCOPED_TRACE(qso.callsignCorrect.toStdString());
    const std::optional<ListenWindow> window = index.windowFor(qso.callsignCorrect, qso.utcInSeconds);
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->rate, kRate);
    ASSERT_LE(window->toFrame, qint64(output.size()));
    // At least a spoken callsign, and not the whole session.
    EXPECT_GT(window->frames(), kRate / 2);
    EXPECT_LT(window->frames(), kRate * 30);

    const std::vector<float> again = waitOrThrow(loadListenWindow(h.database(), runId, *window));
    h.settle();
    ASSERT_EQ(qint64(again.size()), window->frames());
    const float* played = output.data() + window->fromFrame;
    // Something is heard there: a station over the band's noise.
    EXPECT_GT(rms(played, window->frames()), 0.01);
    qint64 firstDifference = -1;
    for (qint64 f = 0; f < window->frames() && firstDifference < 0; ++f) {
      if (again[std::size_t(f)] != played[f]) firstDifference = f;
    }
    EXPECT_EQ(firstDifference, -1) << "first differs at frame " << window->fromFrame + firstDifference;
  }
}

TEST(ListenAgain, AWholeSessionOfStationsCutShortRendersAgainToTheSample) {
  // Stations cut off by F1 in mid-call: voices stopped and faded out at irregular moments.
  SessionHarness h(irregularCardSession());
  std::vector<float> output;
  h.device().setSink([&](const float* samples, int frames, qint64) {
    output.insert(output.end(), samples, samples + frames);
  });
  band::cutStationsShort(h, 5);
  const QString runId = h.runId();
  ASSERT_TRUE(h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 10'000));
  h.advance(1'000);
  h.device().renderDue();

  QList<EventLogTableData> rows;
  for (const QString& type : ListenRecorder::eventTypes()) rows.append(h.eventRows(runId, type));
  const QList<EventLogTableData> ends = h.eventRows(runId, ListenRecorder::kEndType.toString());
  ASSERT_EQ(ends.size(), 1);
  ListenWindow all;
  all.rate = kRate;
  all.fromFrame = 0;
  all.toFrame = QJsonDocument::fromJson(ends.first().payload.toUtf8())
                    .object()
                    .value(QStringLiteral("frame"))
                    .toInteger();
  ASSERT_GT(all.toFrame, kRate * 10);
  ASSERT_LE(all.toFrame, qint64(output.size()));
  const std::vector<float> again = renderListenWindow(rows, all);
  ASSERT_EQ(qint64(again.size()), all.frames());
  qint64 firstDifference = -1;
  for (qint64 f = 0; f < all.frames() && firstDifference < 0; ++f) {
    if (again[std::size_t(f)] != output[std::size_t(f)]) firstDifference = f;
  }
  EXPECT_EQ(firstDifference, -1);
}

TEST(ListenAgain, ASessionWithoutItsRecordingOffersNoContactAndARecordingCutShortOnlyWhatItHolds) {
  // Recorded before hearing again existed: only answers in the log.
  EXPECT_TRUE(ListenIndex::fromRows({}).isEmpty());
  EXPECT_FALSE(ListenIndex::fromRows({}).windowFor(QStringLiteral("K1ABC"), 30).has_value());

  const auto station = [](const QStringList& callers, qint64 frame, qint64 frames) {
    EventLogTableData row;
    row.eventType = ListenRecorder::kStationType.toString();
    row.elapsedMs = frame * 1000 / kRate;
    row.payload = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("callers"), QJsonArray::fromStringList(callers)},
                                  {QStringLiteral("frame"), frame},
                                  {QStringLiteral("frames"), frames},
                                  {QStringLiteral("rate"), kRate}})
            .toJson());
    return row;
  };
  const QList<EventLogTableData> rows = {
      station({QStringLiteral("DL1AA"), QStringLiteral("K1ABC"), QStringLiteral("JA1XX")}, 0, kRate),
      station({QStringLiteral("K1ABC")}, 2 * kRate, kRate),
      station({QStringLiteral("F5ZZ"), QStringLiteral("OH2BH")}, 5 * kRate, kRate),
      station({QStringLiteral("OH2BH")}, 7 * kRate, kRate),
  };
  const ListenIndex cutShort = ListenIndex::fromRows(rows);
  // The pile-up and the exchange are one contact: from the pile-up to the exchange's end.
  const std::optional<ListenWindow> k1abc = cutShort.windowFor(QStringLiteral("K1ABC"), 3);
  ASSERT_TRUE(k1abc.has_value());
  EXPECT_EQ(k1abc->fromFrame, 0);
  EXPECT_EQ(k1abc->toFrame, 3 * kRate + ListenIndex::kTailMs * kRate / 1000);
  // Logged before the station ever called: nothing of it to hear.
  EXPECT_FALSE(cutShort.windowFor(QStringLiteral("OH2BH"), 3).has_value());
  // Without an end the recording holds nothing certain past the last transmission's start.
  EXPECT_FALSE(cutShort.windowFor(QStringLiteral("OH2BH"), 8).has_value());
  EXPECT_FALSE(cutShort.windowFor(QStringLiteral("W1XYZ"), 8).has_value());

  // With the end, the last contact is heard up to it.
  QList<EventLogTableData> ended = rows;
  EventLogTableData end;
  end.eventType = ListenRecorder::kEndType.toString();
  end.payload = QStringLiteral(R"({"frame": 384100, "rate": 48000, "complete": true})");
  ended.append(end);
  const std::optional<ListenWindow> last = ListenIndex::fromRows(ended).windowFor(QStringLiteral("OH2BH"), 8);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->fromFrame, 5 * kRate);
  EXPECT_EQ(last->toFrame, 384100);
}

TEST(ListenAgain, RecordsThatCannotBeReadAreRefusedInWords) {
  EXPECT_THROW(decodeMixerStates(QStringLiteral("bm90IGEgcmVjb3Jk")), MixerRecordingError);
  EXPECT_THROW(decodeClip(QString()), MixerRecordingError);
  // A clip round-trips exactly, the loudest jumps included.
  QByteArray pcm;
  for (const qint16 s : {qint16(0), qint16(32767), qint16(-32768), qint16(5), qint16(-1)}) {
    pcm.append(reinterpret_cast<const char*>(&s), 2);
  }
  EXPECT_EQ(decodeClip(encodeClip(pcm)), pcm);
  // States that name a clip nobody kept cannot be rendered.
  MixerSnapshot state;
  state.sampleRate = kRate;
  state.count = 1;
  state.voices[0].voice.handle = 1;
  state.voices[0].voice.sound = 9;
  state.voices[0].voice.length = 100;
  const std::vector<MixerSnapshot> states = decodeMixerStates(encodeMixerStates({state}));
  EXPECT_THROW(MixerReplay().render(states, 0, 10), MixerReplayError);
}

}  // namespace
}  // namespace voxpile
