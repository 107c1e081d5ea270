// What the operator mishears over the whole history: 100,000 logged contacts in 100 sessions, read
// from a real SQLite file (qso_table joined with run_table), aligned and counted by accent and
// difficulty, callsigns and exchange numbers.
// Target: the whole path (query + alignment + counting) in at most 200 ms.
#include <benchmark/benchmark.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "db/app_database.h"
#include "db/sqlite.h"
#include "dxcc/dxcc_manager.h"
#include "logging/app_logger.h"
#include "support/discard_output.h"
#include "support/qso_history.h"
#include "training/copy_history.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// The product with the next constant is the 100,000 in the benchmark's name, so a change to either
// must keep the two in step.
constexpr int kSessions = 100;
constexpr int kContactsPerSession = 1000;

// Callers from several accents, about 26,000 different callsigns; one contact in eight is copied
// wrong in the callsign (a replaced, dropped or added character) or in the number.
void fillHistory(const QString& path) {
  // Waiting for the version forces the database open, so its tables exist before the INSERT
  // statements below are prepared against them.
  QCoro::waitFor(openDatabaseAt(path)->userVersion());
  auto connection = sqlite::Connection::open(path, false);
  // One transaction spans every insert; otherwise SQLite would commit each row on its own and
  // filling would take far longer.
  sqlite::Transaction transaction(connection);
  sqlite::Statement run = connection.prepare(QStringLiteral(
      "INSERT INTO run_table (run_id, contest_id, contest_name, mode_id, difficulty_id, "
      "question_seed, audio_seed, app_version, started_at_utc, ended_at_utc, end_reason) "
      "VALUES (?1, 'CQ-WW-SSB', 'CQ WW SSB', 'run', ?2, 1, 1, '', ?3, ?4, 'stopped')"));
  sqlite::Statement qso = connection.prepare(QStringLiteral(
      "INSERT INTO qso_table (utc_in_seconds, run_id, station_callsign, callsign, "
      "callsign_correct, exchange, exchange_correct) VALUES (?1, ?2, 'K1ABC', ?3, ?4, ?5, ?6)"));
  const QStringList prefixes = {u"JA1"_s, u"K5"_s, u"G4"_s, u"DL1"_s, u"UA3"_s,
                                u"VU2"_s, u"VK2"_s, u"PY1"_s, u"W6"_s, u"EA5"_s};
  const QStringList difficulties = {u"beginner"_s, u"standard"_s, u"advanced"_s};
  int contact = 0;
  for (int s = 0; s < kSessions; ++s) {
    const QString runId = QStringLiteral("bench-session-%1").arg(s);
    const qint64 start = 1714564800000 + qint64{s} * 86'400'000;
    // A statement that has been run must be reset before SQLite accepts new bindings.
    run.reset();
    run.bind(1, runId).bind(2, difficulties[s % 3]).bind(3, start).bind(4, start + 3'600'000).run();
    for (int i = 0; i < kContactsPerSession; ++i, ++contact) {
      // The three letters repeat after 17,576 values, but the prefix has then moved by six places,
      // so all 26,000 calls differ. For n = 1000 the call is JA1MMB.
      const int n = contact % 26'000;
      const QString sent = prefixes[n % prefixes.size()] + QChar(u'A' + n % 26) +
                           QChar(u'A' + (n / 26) % 26) + QChar(u'A' + (n / 676) % 26);
      QString typed = sent;
      // JA1MMB becomes JA1MMN, J1MMB or JA1MMBW; a call that already ends in N stays right in the
      // first case.
      switch (contact % 24) {
        case 3: typed[typed.size() - 1] = u'N'; break;
        case 9: typed.remove(1, 1); break;
        case 15: typed.append(u'W'); break;
        default: break;
      }
      const QString zone = QString::number(contact % 40 + 1);
      // Contact 20 has zone 21 copied as 22. The contacts chosen here are even, so their zone is
      // at most 39 and the wrong number still lies within 1 to 40.
      const QString copied = contact % 24 == 20 ? QString::number(contact % 40 + 2) : zone;
      qso.reset();
      qso.bind(1, qint64{i} * 3).bind(2, runId).bind(3, typed).bind(4, sent).bind(5, copied)
          .bind(6, zone).run();
    }
  }
  // The benchmark reads through another connection, which sees only committed rows.
  transaction.commit();
}

void BM_CopyHistoryOf100000LoggedContacts(benchmark::State& state) {
  auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
  // Declared before the databases, so the history file is closed before its directory is removed.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("history.sqlite"));
  fillHistory(path);
  AppDatabase dxccDatabase([]() -> QCoro::Task<DatabaseBootstrap> { co_return DatabaseBootstrap{}; });
  DxccManager dxcc(dxccDatabase);
  // The prefix map is loaded ahead of the loop, so the timing covers only its use.
  QCoro::waitFor(dxcc.loadDxcc());
  std::unique_ptr<AppDatabase> database = openDatabaseAt(path);
  // Opening is finished here, or the first iteration would pay for it.
  QCoro::waitFor(database->userVersion());
  for (auto _ : state) {
    const QList<LoggedCopyRow> rows = QCoro::waitFor(database->loggedCopies());
    const CopyHistory history = CopyHistory::fromLoggedCopies(rows, dxcc);
    benchmark::DoNotOptimize(history.callsigns().overall().mostFrequent(3));
    benchmark::DoNotOptimize(history.exchangeNumbers().overall().mostFrequent(3));
  }
  state.SetItemsProcessed(state.iterations() * kSessions * kContactsPerSession);
  replaceLog(std::move(previous));
}
// Real time counts, because the query runs on the database thread, which the calling thread's CPU
// time would miss.
BENCHMARK(BM_CopyHistoryOf100000LoggedContacts)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace voxpile
