// The summary of every session: a worked example, and a database of an older version upgraded
// through the real code, its sessions summarised from their rows, contacts and kept reviews.
#include "training/session_summaries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/manual_scheduler.h"
#include "contest_type/bundled_dxcc.h"
#include "db/app_database.h"
#include "db/sqlite.h"
#include "support/temp_settings.h"
#include "support/wait.h"
#include "training/session_history.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::IsEmpty;

// Summaries are checked in two ways: directly from a review built in memory, and by filling them
// in for a database file laid out by hand as an older version had it. For the second, buildFile
// writes the old tables, the test saves reviews in the settings, and upgradeAndFill opens the file
// with the real database and fills in what is missing. A session can thus be known from its row
// and contacts, from a kept review, or from both, and the tests settle which source wins. Start
// times are spaced in half hours, so the order of the summaries is known.
constexpr qint64 kStart = 1714564800000;  // 2024-05-01 12:00 UTC
constexpr qint64 kHalfHour = 1'800'000;

// Builds a review from the figures a summary depends on. The contest, mode and difficulty are
// fixed and differ from the mode and difficulty in the run rows, so a summary shows which source
// it came from.
TrainingRunReview review(const QString& runId, qint64 startedAt, qint64 durationMs, qint64 qsos,
                         qint64 callsignErrors, qint64 exchangeErrors, qint64 score) {
  TrainingRunMetadata::Fields metadata;
  metadata.runId = runId;
  metadata.contestId = u"CQ-WW-SSB"_s;
  metadata.contestName = u"CQ WW SSB"_s;
  metadata.modeId = u"pileup"_s;
  metadata.difficultyId = u"advanced"_s;
  metadata.startedAt = QDateTime::fromMSecsSinceEpoch(startedAt, Qt::UTC);
  TrainingRunReview::Fields fields;
  fields.metadata = TrainingRunMetadata(metadata);
  fields.endedAt = metadata.startedAt.addMSecs(durationMs);
  fields.qsoCount = qsos;
  fields.callsignErrors = callsignErrors;
  fields.exchangeErrors = exchangeErrors;
  // Takes the errors to overlap as far as they can: with 4 wrong callsigns and 10 wrong exchanges
  // among 40 contacts, 30 are fully right.
  fields.correctCount = qsos - std::max(callsignErrors, exchangeErrors);
  fields.score = score;
  fields.endReason = u"stopped"_s;
  return TrainingRunReview(fields);
}

TEST(SessionSummaryTest, RatesArePerHourAndAccuraciesAreSharesOfTheContacts) {
  // 40 contacts in half an hour, 4 callsigns and 10 exchanges wrong, 120 points.
  const SessionSummaryTableData busy =
      sessionSummaryOf(review(u"busy"_s, kStart, kHalfHour, 40, 4, 10, 120));
  // The last four values are 40 / 0.5 h = 80 contacts per hour, 120 / 0.5 h = 240 points per hour,
  // 36 of 40 callsigns = 0.9 and 30 of 40 exchanges = 0.75.
  EXPECT_EQ(busy, (SessionSummaryTableData{u"busy"_s, u"CQ-WW-SSB"_s, u"pileup"_s, u"advanced"_s,
                                           kStart, kHalfHour, 40, 120, 80.0, 240.0, 0.9, 0.75}));
  // No contacts: nothing to be accurate about; no time: no rate.
  const SessionSummaryTableData idle = sessionSummaryOf(review(u"idle"_s, kStart, 0, 0, 0, 0, 0));
  // A session of no length gets a rate of zero instead of a division by zero, while an accuracy
  // without contacts is absent, so it cannot be mistaken for everything wrong.
  EXPECT_EQ(idle.qsosPerHour, 0.0);
  EXPECT_EQ(idle.scorePerHour, 0.0);
  EXPECT_EQ(idle.callsignAccuracy, std::nullopt);
  EXPECT_EQ(idle.exchangeAccuracy, std::nullopt);
}

// A database file as an older version of the program left it.
class SessionSummaryUpgradeTest : public BundledDxccTest {
 protected:
  QString path() const { return dir.filePath(u"history.sqlite"_s); }

  // Writes the tables as plain SQL, so that later changes to the program's own schema do not alter
  // what the old file looks like. The connection and its statements are local and gone before
  // upgradeAndFill opens the file.
  void buildFile(int version) {
    auto connection = sqlite::Connection::open(path());
    connection.exec(
        u"CREATE TABLE qso_table (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "utc_in_seconds INTEGER NOT NULL, run_id TEXT NOT NULL, station_callsign TEXT NOT NULL, "
        "callsign TEXT NOT NULL, callsign_correct TEXT NOT NULL, exchange TEXT NOT NULL, "
        "exchange_correct TEXT NOT NULL)"_s);
    // Zones came with version 3, the event log with version 2.
    connection.exec(version < 3 ? u"CREATE TABLE prefix_table (id INTEGER NOT NULL PRIMARY KEY "
                                  "AUTOINCREMENT, call TEXT NOT NULL, dxcc_id INTEGER NOT NULL, "
                                  "continent TEXT NOT NULL)"_s
                                : u"CREATE TABLE prefix_table (id INTEGER NOT NULL PRIMARY KEY "
                                  "AUTOINCREMENT, call TEXT NOT NULL, dxcc_id INTEGER NOT NULL, "
                                  "continent TEXT NOT NULL, cqz INTEGER, ituz INTEGER)"_s);
    if (version >= 2) {
      connection.exec(
          u"CREATE TABLE event_log_table (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
          "run_id TEXT NOT NULL, elapsed_ms INTEGER NOT NULL, event_type TEXT NOT NULL, "
          "payload TEXT NOT NULL, created_at_utc INTEGER NOT NULL)"_s);
    }
    // From this version on a session has its own row. In older files it shows only as a run_id on
    // its contacts.
    if (version >= 6) {
      connection.exec(
          u"CREATE TABLE run_table (run_id TEXT NOT NULL PRIMARY KEY, contest_id TEXT NOT NULL, "
          "contest_name TEXT NOT NULL, mode_id TEXT NOT NULL, difficulty_id TEXT NOT NULL, "
          "question_seed INTEGER NOT NULL, audio_seed INTEGER NOT NULL, app_version TEXT NOT "
          "NULL, started_at_utc INTEGER NOT NULL, ended_at_utc INTEGER, end_reason TEXT)"_s);
      sqlite::Statement run = connection.prepare(
          u"INSERT INTO run_table VALUES (?1, 'CQ-WW-SSB', 'CQ WW SSB', 'run', 'beginner', 1, "
          "2, '0.1.0', ?2, ?3, 'stopped')"_s);
      // One reviewed in the settings, one beyond the reviews kept there, one without contacts.
      for (const auto& [id, start] : {std::pair{u"reviewed"_s, kStart + 3 * kHalfHour},
                                      std::pair{u"beyond"_s, kStart + kHalfHour},
                                      std::pair{u"silent"_s, kStart + 5 * kHalfHour}}) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
        // round resets first.
        run.reset();
        // Each run is given an end half an hour after its start, so none of them counts as cut
        // short.
        run.bind(1, id).bind(2, start).bind(3, start + kHalfHour).run();
      }
    }
    sqlite::Statement qso = connection.prepare(
        u"INSERT INTO qso_table (utc_in_seconds, run_id, station_callsign, callsign, "
        "callsign_correct, exchange, exchange_correct) VALUES (?1, ?2, 'W1AW', ?3, ?4, ?5, "
        "?6)"_s);
    // `sent` and `sentExchange` are what the station really gave and go into the _correct columns;
    // `call` and `exchange` are what was logged. G4NN for G4MN and 14 for 41 make one contact
    // wrong in both parts.
    const struct {
      const char16_t* runId;
      const char16_t* call;
      const char16_t* sent;
      const char16_t* exchange;
      const char16_t* sentExchange;
    } contacts[] = {
        {u"beyond", u"DL1ABC", u"DL1ABC", u"14", u"14"},
        {u"beyond", u"JA1XYZ", u"JA1XYZ", u"25", u"25"},
        {u"beyond", u"G4NN", u"G4MN", u"14", u"41"},
        {u"reviewed", u"K5ABC", u"K5ABC", u"4", u"4"},
        {u"ancient", u"W6AA", u"W6AA", u"3", u"3"},  // a session from before sessions had rows
    };
    for (const auto& c : contacts) {
      qso.reset();
      qso.bind(1, qint64{60})
          .bind(2, QString::fromUtf16(c.runId))
          .bind(3, QString::fromUtf16(c.call))
          .bind(4, QString::fromUtf16(c.sent))
          .bind(5, QString::fromUtf16(c.exchange))
          .bind(6, QString::fromUtf16(c.sentExchange))
          .run();
    }
    connection.exec(u"PRAGMA user_version = %1"_s.arg(version));
  }

  // Opens the file through AppDatabase, fills in the summaries and returns them. `expectedAdded`
  // is the number the first pass must report; a second pass must report zero and leave the rows as
  // they were.
  QList<SessionSummaryTableData> upgradeAndFill(int expectedAdded) {
    AppDatabase database([path = path()]() -> QCoro::Task<DatabaseBootstrap> {
      co_return DatabaseBootstrap{std::nullopt, path, 0, std::nullopt, std::nullopt};
    });
    EXPECT_EQ(waitOrThrow(fillSessionSummaries(database, settings.settings(), dxcc())),
              expectedAdded);
    const QList<SessionSummaryTableData> rows = waitOrThrow(database.sessionSummaries());
    // The next start finds nothing left to do.
    EXPECT_EQ(waitOrThrow(fillSessionSummaries(database, settings.settings(), dxcc())), 0);
    EXPECT_EQ(waitOrThrow(database.sessionSummaries()), rows);
    return rows;
  }

  // Holds the database file and removes it with the fixture. The database in upgradeAndFill is
  // local, so it is gone by then.
  QTemporaryDir dir;
  ManualScheduler scheduler;
  TempSettings settings{scheduler};
  // Kept in the settings: the reviewed run's, and one of a session older than the run table.
  const TrainingRunReview reviewed =
      review(u"reviewed"_s, kStart + 3 * kHalfHour, kHalfHour, 1, 0, 0, 77);
  // Has no run row in any version built here, so its summary can come only from the settings.
  const TrainingRunReview legacy = review(u"legacy"_s, kStart, 2 * kHalfHour, 30, 3, 6, 90);
};

// Four summaries come from three run rows and two reviews, because "reviewed" has both and is
// counted once. The contact of "ancient" has neither a row nor a review and yields nothing.
TEST_F(SessionSummaryUpgradeTest, FromVersion6EveryEndedSessionAndEveryKeptReviewIsSummarised) {
  buildFile(6);
  saveSessionReview(settings.settings(), legacy);
  saveSessionReview(settings.settings(), reviewed);
  const QList<SessionSummaryTableData> rows = upgradeAndFill(4);
  ASSERT_EQ(rows.size(), 4);
  // In time order: legacy, beyond, reviewed, silent.
  EXPECT_EQ(rows[0], sessionSummaryOf(legacy));
  // Beyond the kept reviews: from its row and its three contacts, one with both parts wrong.
  const SessionSummaryTableData& beyond = rows[1];
  EXPECT_EQ(beyond.runId, u"beyond"_s);
  EXPECT_EQ(beyond.contestId, u"CQ-WW-SSB"_s);
  EXPECT_EQ(beyond.modeId, u"run"_s);
  EXPECT_EQ(beyond.difficultyId, u"beginner"_s);
  EXPECT_EQ(beyond.startedAtUtc, kStart + kHalfHour);
  EXPECT_EQ(beyond.durationMs, kHalfHour);
  EXPECT_EQ(beyond.qsoCount, 3);
  // Three contacts in half an hour.
  EXPECT_DOUBLE_EQ(beyond.qsosPerHour, 6.0);
  // The exact points depend on the contest's rules, so the score is only required to be positive
  // and the rate is checked against it.
  EXPECT_GT(beyond.score, 0);
  EXPECT_DOUBLE_EQ(beyond.scorePerHour, 2.0 * double(beyond.score));
  // Two of the three contacts have the right callsign, and the same two have the right exchange.
  EXPECT_DOUBLE_EQ(*beyond.callsignAccuracy, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(*beyond.exchangeAccuracy, 2.0 / 3.0);
  // The kept review says what the session scored, not a recount.
  EXPECT_EQ(rows[2], sessionSummaryOf(reviewed));
  // The database holds a single contact for this run, so 77 can only have come from the kept
  // review.
  EXPECT_EQ(rows[2].score, 77);
  EXPECT_EQ(rows[3].runId, u"silent"_s);
  // An ended session without contacts still gets a summary, with zero contacts and no accuracy.
  EXPECT_EQ(rows[3].qsoCount, 0);
  EXPECT_EQ(rows[3].callsignAccuracy, std::nullopt);
}

// Adds the file version as a parameter to the existing fixture, whose base is not itself
// parameterised.
class SessionSummaryUpgradeBeforeRunsTest : public SessionSummaryUpgradeTest,
                                            public ::testing::WithParamInterface<int> {};

// The contacts of "beyond", "reviewed" and "ancient" are in these files too, but without run rows
// they do not become sessions.
TEST_P(SessionSummaryUpgradeBeforeRunsTest, OnlyTheKeptReviewsCanBeSummarised) {
  buildFile(GetParam());
  saveSessionReview(settings.settings(), legacy);
  EXPECT_EQ(upgradeAndFill(1), QList<SessionSummaryTableData>{sessionSummaryOf(legacy)});
}

// Covers each version before the run table, including the steps at 2 and 3 where buildFile changes
// the layout.
INSTANTIATE_TEST_SUITE_P(FromVersion, SessionSummaryUpgradeBeforeRunsTest,
                         ::testing::Values(1, 2, 3, 4, 5));

// The file is not empty: its contacts are there, yet with no run row and no kept review there is
// nothing to summarise.
TEST_F(SessionSummaryUpgradeTest, WithoutAnySessionNothingIsAdded) {
  buildFile(5);
  EXPECT_THAT(upgradeAndFill(0), IsEmpty());
}

}  // namespace
}  // namespace voxpile
