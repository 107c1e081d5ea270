// The session engine against its speed targets:
// - from the key press of F1 (CQ) to the operator's clip queued on the engine, with the committed
//   voice assets (p95 at most 5 ms); and to the clip's first sample mixed, to which a sound card
//   adds at most one buffer (10.7 ms at 512 frames and 48 kHz) before it pulls it;
// - logging a contact (insert, the run's rows, the duplicate check, scoring, both scores
//   published) with a million contacts of earlier runs in qso_table (at most 5 ms);
// - a whole 10-minute session worked by a perfect operator, in virtual time (well under a second).
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <vector>

#include "contest_run/score_manager.h"
#include "contest_type/contest_registry.h"
#include "contest_type/score_helpers.h"
#include "contest_type/contest_type.h"
#include "dxcc/dxcc_manager.h"
#include "support/discard_output.h"
#include "support/qso_history.h"
#include "support/scripted_operator.h"
#include "support/session_harness.h"

namespace voxpile {
namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Frames a sound card pulls at once, and their length in milliseconds at 48 kHz.
constexpr int kCardBufferFrames = 512;
constexpr double kCardBufferMs = kCardBufferFrames * 1000.0 / 48000.0;

void BM_CqKeyToOperatorClip(benchmark::State& state) {
  // Long enough for every iteration's CQ and answer (about 6 s each) to fall inside the session.
  SessionHarness h({.durationMinutes = 120});
  ScriptedOperator op(h);
  h.start();
  if (!op.awaitStation()) {
    state.SkipWithError("the first station never called");
    return;
  }
  Clock::time_point queuedAt;
  bool queued = false;
  h.engine().setOnClip([&](const HeardClip&) {
    queuedAt = Clock::now();
    queued = true;
  });
  std::vector<float> cardBuffer(kCardBufferFrames * 2);
  std::vector<double> toQueued;
  std::vector<double> toFirstSample;
  for (auto _ : state) {
    queued = false;
    const Clock::time_point pressed = Clock::now();
    h.keys().tap(Qt::Key_F1);
    for (int turn = 0; !queued && turn < 10'000; ++turn) h.settle();
    if (!queued) {
      state.SkipWithError("F1 queued no clip");
      return;
    }
    // The card's next pull mixes the clip's first sample.
    h.engine().mixer().render(cardBuffer.data(), kCardBufferFrames, 2, 48000);
    const Clock::time_point mixed = Clock::now();
    toQueued.push_back(msBetween(pressed, queuedAt));
    toFirstSample.push_back(msBetween(pressed, mixed));
    state.SetIterationTime(msBetween(pressed, queuedAt) / 1000.0);
    // Off the clock: the CQ plays out and the station calls again, as on the air.
    state.PauseTiming();
    h.advanceUntil([&] { return h.player().isIdle(); }, 60'000);
    state.ResumeTiming();
  }
  state.counters["queued_p50_ms"] = percentile(toQueued, 0.5);
  state.counters["queued_p95_ms"] = percentile(toQueued, 0.95);
  state.counters["mixed_p95_ms"] = percentile(toFirstSample, 0.95);
  state.counters["card_bound_ms"] = percentile(toFirstSample, 0.95) + kCardBufferMs;
}
BENCHMARK(BM_CqKeyToOperatorClip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Logging one contact as the session does it, into runs of `kRunLength` contacts beside the
// million-contact history.
constexpr int kRunLength = 200;

QCoro::Task<void> logOneContact(AppDatabase& db, ScoreManager& score, QString runId, int index) {
  QsoTableData row;
  row.utcInSeconds = index * 9;
  row.runId = runId;
  row.stationCallsign = QStringLiteral("W1AW");
  // Every seventh contact repeats an earlier call: duplicates are checked for real.
  const int station = index % 7 == 6 ? index - 3 : index;
  row.callsign = QStringLiteral("DL%1A%2").arg(station % 10).arg(QChar(u'A' + station / 10 % 26));
  row.callsignCorrect = row.callsign;
  row.exchange = QString::number(index + 1);
  row.exchangeCorrect = row.exchange;
  QCoro::Task<std::optional<QsoTableData>> inserting = db.insertQso(row);
  const std::optional<QsoTableData> stored = co_await inserting;
  QCoro::Task<QList<QsoTableData>> reading = db.qsosOfRun(runId);
  const QList<QsoTableData> rows = co_await reading;
  benchmark::DoNotOptimize(isDuplicateQso(rows, *stored));
  score.addQso(rows, *stored);
}

void BM_SessionLogContact(benchmark::State& state) {
  QsoHistory& history = qsoHistory();
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  // The prefix table comes from an in-memory database of its own.
  const std::unique_ptr<AppDatabase> prefixes = openDatabaseAt(QString());
  DxccManager dxcc(*prefixes);
  QCoro::waitFor(dxcc.loadDxcc());
  const std::shared_ptr<const ContestType> wpx = createContestType(
      ContestRegistry::byId(u"CQ-WPX"), dxcc, QStringLiteral("W1AW"), StationExchangeConfig{});
  std::unique_ptr<ScoreManager> score;
  int published = 0;
  QString runId;
  int index = 0;
  std::vector<double> times;
  for (auto _ : state) {
    if (index % kRunLength == 0) {
      runId = QStringLiteral("bench-session-%1").arg(++history.nextRun);
      score = std::make_unique<ScoreManager>(wpx->scoreCalculator());
      QObject::connect(score.get(), &ScoreManager::rawScorePublished, [&] { ++published; });
      QObject::connect(score.get(), &ScoreManager::verifiedScorePublished, [&] { ++published; });
    }
    const int expected = published + 2;
    const Clock::time_point start = Clock::now();
    QCoro::waitFor(logOneContact(*history.indexed, *score, runId, index % kRunLength));
    while (published < expected) QCoreApplication::processEvents();
    times.push_back(msBetween(start, Clock::now()));
    ++index;
  }
  state.counters["p95_ms"] = percentile(times, 0.95);
  state.counters["history_rows"] = 1'000'000;
  replaceLog(std::move(previous));
}
BENCHMARK(BM_SessionLogContact)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(400);

// Whole sessions of `options` worked by a perfect operator, timed from RUN to the end.
void runSessions(benchmark::State& state, const SessionHarness::Options& options) {
  qint64 contacts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto h = std::make_unique<SessionHarness>(options);
    ScriptedOperator op(*h);
    state.ResumeTiming();
    h->start();
    contacts = op.workUntilStopped().size();
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  state.counters["contacts"] = static_cast<double>(contacts);
}

void BM_TenMinuteSession(benchmark::State& state) {
  runSessions(state, SessionHarness::Options{.durationMinutes = 10});
}
BENCHMARK(BM_TenMinuteSession)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole audio path of a 10-minute pile-up session as a band, rendered at 24 kHz in virtual
// time: every station's voice, the pile-ups, the receiver and the mixer.
void BM_BandPileupTenMinuteSession(benchmark::State& state) {
  runSessions(state, SessionHarness::Options{.modeId = QStringLiteral("pileup"),
                                             .durationMinutes = 10,
                                             .audioSeed = 7,
                                             .outputRate = 24000,
                                             .band = BandConditions{}});
}
BENCHMARK(BM_BandPileupTenMinuteSession)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace voxpile
