// Hearing a contact again, against its target: from the click on a contact's play control late in
// a 60-minute pile-up session (band conditions on, a 48 kHz card) to the first frame of it rendered
// for the sound card, reading its stretch from the database and rendering it offline (at most
// 300 ms). The counters also give what the session's recording stores in its event log; and what
// keeping a clip costs the event loop while a session runs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <vector>

#include "audio/listen_again_player.h"
#include "audio/listen_archive.h"
#include "audio/listen_recorder.h"
#include "audio/mixer_recording.h"
#include "support/scripted_operator.h"
#include "support/session_harness.h"

namespace voxpile {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCardFrames = 512;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_ListenAgainPlayStart(benchmark::State& state) {
  SessionHarness::Options options;
  options.modeId = QStringLiteral("pileup");
  options.durationMinutes = 60;
  options.audioSeed = 31337;
  options.outputRate = 48000;
  options.band = BandConditions{};
  // A card pulling 512 frames every 10.7 ms, as the program's own does.
  options.devicePeriodMs = 11;
  options.deviceBufferPattern = {kCardFrames};
  SessionHarness h(options);
  {
    ScriptedOperator op(h);
    h.start();
    op.workUntilStopped();
  }
  const QString runId = h.runId();
  if (!h.advanceUntil([&] { return !h.reviews().isEmpty(); }, 20'000)) {
    state.SkipWithError("the session never ended");
    return;
  }
  const QList<QsoTableData> qsos = h.qsos();
  QList<EventLogTableData> rows;
  qint64 bytes = 0;
  qint64 clipBytes = 0;
  for (const QStringView type :
       {ListenRecorder::kStatesType, ListenRecorder::kClipType, ListenRecorder::kBedType,
        ListenRecorder::kStationType, ListenRecorder::kEndType}) {
    const QList<EventLogTableData> typed = h.eventRows(runId, type.toString());
    for (const EventLogTableData& row : typed) {
      bytes += row.payload.size();
      if (type == ListenRecorder::kClipType) clipBytes += row.payload.size();
    }
    if (type == ListenRecorder::kStationType || type == ListenRecorder::kEndType) rows.append(typed);
  }
  const ListenIndex index = ListenIndex::fromRows(rows);
  std::optional<ListenWindow> window;
  for (qsizetype i = qsos.size() - 1; i >= 0 && !window; --i) {
    window = index.windowFor(qsos[i].callsignCorrect, qsos[i].utcInSeconds);
  }
  if (!window) {
    state.SkipWithError("no contact of the session can be heard again");
    return;
  }

  ListenAgainPlayer player(h.database(), h.sharedEngine());
  std::vector<float> card(kCardFrames * 2);
  std::vector<double> times;
  for (auto _ : state) {
    const Clock::time_point clicked = Clock::now();
    player.toggle(QStringLiteral("late"), runId, *window);
    while (player.status() == ListenAgainPlayer::Status::Loading) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (player.status() != ListenAgainPlayer::Status::Playing) {
      state.SkipWithError("the contact did not play");
      return;
    }
    h.engine().mixer().render(card.data(), kCardFrames, 2, 48000);
    const Clock::time_point firstFrame = Clock::now();
    if (h.engine().mixer().streamPosition() == 0) {
      state.SkipWithError("the card got nothing of the contact");
      return;
    }
    times.push_back(msBetween(clicked, firstFrame));
    state.SetIterationTime(times.back() / 1000.0);
    state.PauseTiming();
    player.stop();
    h.settle();
    state.ResumeTiming();
  }
  std::sort(times.begin(), times.end());
  state.counters["p50_ms"] = times[times.size() / 2];
  state.counters["max_ms"] = times.back();
  state.counters["contacts"] = double(qsos.size());
  state.counters["window_s"] = double(window->frames()) / window->rate;
  state.counters["stored_MB"] = double(bytes) / 1e6;
  state.counters["clips_MB"] = double(clipBytes) / 1e6;
  state.counters["per_contact_kB"] = qsos.isEmpty() ? 0.0 : double(bytes) / 1e3 / double(qsos.size());
}
BENCHMARK(BM_ListenAgainPlayStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace voxpile

namespace voxpile {
namespace {

// What keeping a transmission costs the event loop as a session runs: a spoken call and
// exchange compressed for the event log, per second of the clip's audio.
void BM_ListenClipKept(benchmark::State& state) {
  SessionHarness h;
  const QByteArray clip = h.operatorClip({QStringLiteral("CQ.wav"), QStringLiteral("DL1ABC"),
                                          QStringLiteral("EXCH.wav"), QStringLiteral("5914")});
  const double seconds = double(clip.size() / 2) / kMixerClipRate;
  qint64 bytes = 0;
  for (auto _ : state) {
    const QString kept = encodeClip(clip);
    bytes = kept.size();
    benchmark::DoNotOptimize(kept.constData());
  }
  state.counters["clip_s"] = seconds;
  state.counters["kept_of_raw"] = double(bytes) / double(clip.size());
  state.counters["cost_per_audio_s"] = benchmark::Counter(
      seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListenClipKept)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace voxpile
