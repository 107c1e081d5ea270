// Contest scoring: calculateScore recomputes the whole log after every contact, so it must stay
// cheap. Target: at most 1 ms for a log of 1,000 contacts in every contest.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QStringList>
#include <memory>

#include "contest_type/contest_registry.h"
#include "contest_type/contest_type.h"
#include "db/app_database.h"
#include "dxcc/dxcc_manager.h"
#include "logging/app_logger.h"
#include "common/session_random.h"
#include "support/discard_output.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Serves both as the log's length and as the exclusive upper limit for the scored contacts in the
// check after the timing.
constexpr int kContacts = 1000;

// A contest log of `kContacts` rows: stations from around the world with the exchanges the
// contest's generator gives them, about one in twenty logged twice, some with a typo.
QList<QsoTableData> contestLog(const ContestType& type, SessionRandom& random) {
  // With 24 prefixes and three random letters there are 24 * 26^3 = 421,824 possible calls, so
  // repeats come almost entirely from the deliberate copy below.
  const QStringList prefixes = {u"W1"_s,  u"K2"_s,  u"N5"_s,  u"W6"_s,  u"VE3"_s, u"VO1"_s,
                                u"DL1"_s, u"F5"_s,  u"G4"_s,  u"I2"_s,  u"EA3"_s, u"OH2"_s,
                                u"SP5"_s, u"UA3"_s, u"UA9"_s, u"JA1"_s, u"JA8"_s, u"JD1"_s,
                                u"VK2"_s, u"ZL1"_s, u"PY2"_s, u"LU1"_s, u"ZS6"_s, u"9A1"_s};
  QList<QsoTableData> log;
  log.reserve(kContacts);
  for (int i = 0; i < kContacts; ++i) {
    QsoTableData qso;
    qso.id = i + 1;
    qso.runId = u"bench-run"_s;
    qso.utcInSeconds = i * 6;
    qso.stationCallsign = u"DL1ABC"_s;
    // Row 0 has no earlier row to copy, hence the i > 0 test. The copied row may itself be a copy,
    // so one station can turn up more than twice.
    if (i > 0 && random.callsign().nextInt(20) == 0) {
      qso.callsignCorrect = log[random.callsign().nextInt(i)].callsignCorrect;
    } else {
      // Suffix and prefix come from the same random stream as the repeat and typo decisions, so
      // adding or reordering draws changes the whole log for a given seed.
      QString suffix;
      for (int n = 0; n < 3; ++n) suffix += QChar(u'A' + random.callsign().nextInt(26));
      qso.callsignCorrect =
          prefixes[random.callsign().nextInt(static_cast<int>(prefixes.size()))] + suffix;
    }
    // The typo replaces the last character: DL1ABC becomes DL1ABX. A call already ending in X
    // comes out unchanged and stays correct.
    qso.callsign = random.callsign().nextInt(30) == 0 ? qso.callsignCorrect.chopped(1) + u"X"_s
                                                      : qso.callsignCorrect;
    // The exchange is derived from the correct call even when the logged one has a typo, so only
    // callsigns carry errors.
    qso.exchangeCorrect = type.exchangeManager().generateExchange(random, qso.callsignCorrect);
    qso.exchange = type.exchangeManager().processExchange(qso.exchangeCorrect);
    log.append(qso);
  }
  return log;
}

void BM_ContestCalculateScore(benchmark::State& state, const char16_t* contestId) {
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  AppDatabase database([]() -> QCoro::Task<DatabaseBootstrap> { co_return DatabaseBootstrap{}; });
  DxccManager dxcc(database);
  QCoro::waitFor(dxcc.loadDxcc());
  const ContestDefinition& definition = ContestRegistry::byId(QStringView(contestId));
  const auto type = createContestType(definition, dxcc, u"DL1ABC"_s,
                                      StationExchangeConfig({{u"power"_s, u"100"_s}}));
  // The seed is fixed and the log is built before the loop, so only scoring is timed.
  SessionRandom random(2024);
  const QList<QsoTableData> log = contestLog(*type, random);
  // Lives outside the loop because the counters and checks below read the last result.
  ScoreData score;
  for (auto _ : state) {
    score = type->scoreCalculator().calculateScore(log);
    benchmark::DoNotOptimize(score);
  }
  replaceLog(std::move(previous));
  state.counters["qsos"] = static_cast<double>(score.qsos());
  state.counters["mults"] = static_cast<double>(score.mults());
  if (definition.id() != QStringView(contestId)) state.SkipWithError("unknown contest id");
  // A count of all 1000 would mean that neither duplicates nor typos were left out, so the timing
  // would not cover that work.
  if (score.qsos() == 0 || score.qsos() >= kContacts || score.mults() == 0) {
    state.SkipWithError("the log did not score as a log with duplicates");
  }
}
// The contest is chosen by the last argument; the middle one only labels the result. The 1 ms
// target reads as 1000 in this unit.
BENCHMARK_CAPTURE(BM_ContestCalculateScore, cq_wpx, u"CQ-WPX")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ContestCalculateScore, cq_ww_ssb, u"CQ-WW-SSB")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ContestCalculateScore, arrl_dx, u"ARRL-DX")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ContestCalculateScore, iaru_hf, u"IARU-HF")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ContestCalculateScore, jidx_ssb, u"JIDX-SSB")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
