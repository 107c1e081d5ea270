// The confusions of the whole history: every contact read back from a real database file with its
// session's difficulty, the accent taken from the true callsign's DXCC entity.
#include "training/copy_history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "contest_type/bundled_dxcc.h"
#include "db/app_database.h"
#include "support/wait.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Takes the path by value, so the coroutine frame owns its copy and does not depend on the
// caller's string.
QCoro::Task<DatabaseBootstrap> fileAt(QString path) {
  co_return DatabaseBootstrap{std::nullopt, path, 0, std::nullopt, std::nullopt};
}

// Gives each test its own database file in a temporary directory, along with the bundled DXCC
// table that turns callsigns into accents.
class CopyHistoryTest : public BundledDxccTest {
 protected:
  CopyHistoryTest() : database([path = dir.filePath(u"h.sqlite"_s)] { return fileAt(path); }) {}

  // Stores a session row whose difficulty is later joined to the contacts that carry the same run
  // id.
  void startRun(const QString& runId, const QString& difficulty) {
    RunTableData run;
    run.runId = runId;
    run.contestId = u"CQ-WW-SSB"_s;
    run.contestName = u"CQ WW SSB"_s;
    run.modeId = u"run"_s;
    run.difficultyId = difficulty;
    run.startedAtUtc = 1714564800000;
    waitOrThrow(database.insertRun(run));
  }
  void log(const QString& runId, const QString& sent, const QString& typed,
           const QString& sentExchange, const QString& typedExchange) {
    QsoTableData row;
    row.runId = runId;
    row.stationCallsign = u"W1AW"_s;
    row.callsignCorrect = sent;
    row.callsign = typed;
    row.exchangeCorrect = sentExchange;
    row.exchange = typedExchange;
    // ASSERT_TRUE leaves only this helper when it fails; the calling test records the failure and
    // carries on.
    ASSERT_TRUE(waitOrThrow(database.insertQso(row)).has_value());
  }
  CopyHistory history() {
    return CopyHistory::fromLoggedCopies(waitOrThrow(database.loggedCopies()), dxcc());
  }

  // Must be declared before the database. Members are built in this order, and the database's
  // constructor asks the directory for a path; they are destroyed in reverse, so the database goes
  // before its directory is deleted.
  QTemporaryDir dir;
  AppDatabase database;
};

TEST_F(CopyHistoryTest, EveryContactCountsWithItsSessionsDifficultyAndItsCallersAccent) {
  startRun(u"easy"_s, u"beginner"_s);
  startRun(u"hard"_s, u"advanced"_s);
  log(u"easy"_s, u"JA1ABC"_s, u"JA1ABD"_s, u"25"_s, u"25"_s);  // Japan: C heard as D
  log(u"easy"_s, u"K5ABC"_s, u"K5ABC"_s, u"4"_s, u"4"_s);
  log(u"hard"_s, u"G4ABC"_s, u"G4ABC"_s, u"14"_s, u"41"_s);    // England: zone digits swapped
  log(u"hard"_s, u"W1XYZ"_s, u"W1XYZ"_s, u"MA"_s, u"MA"_s);    // a state: no exchange number
  // A contact of a session from before sessions had rows: no difficulty, still counted.
  log(u"older"_s, u"DL1MN"_s, u"DL1NN"_s, u"14"_s, u"1"_s);

  const QList<LoggedCopyRow> rows = waitOrThrow(database.loggedCopies());
  // The checks below use row positions, so they also rely on the contacts coming back in the order
  // they were logged.
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].qso.callsign, u"JA1ABD"_s);
  EXPECT_EQ(rows[0].difficultyId, u"beginner"_s);
  EXPECT_EQ(rows[0].contestId, u"CQ-WW-SSB"_s);
  EXPECT_EQ(rows[0].runStartedAtUtc, 1714564800000);
  // A contact without a session row yields a null difficulty and contest, while its start time is
  // an empty optional and not zero.
  EXPECT_EQ(rows[4].difficultyId, QString());
  EXPECT_EQ(rows[4].contestId, QString());
  EXPECT_EQ(rows[4].runStartedAtUtc, std::nullopt);

  const CopyHistory h = history();
  const ConfusionTable& calls = h.callsigns();
  EXPECT_EQ(calls.overall().copies(), 5);
  EXPECT_EQ(calls.overall().wrongCopies(), 2);
  EXPECT_EQ(calls.byAccent().value(u"JP"_s).count({u'C', u'D'}), 1);
  EXPECT_EQ(calls.byDifficulty().value(u"beginner"_s).count({u'C', u'D'}), 1);
  EXPECT_EQ(calls.byDifficulty().value(QString()).count({u'M', u'N'}), 1);
  // Three contacts fall under the US accent here: K5ABC, W1XYZ and DL1MN.
  EXPECT_EQ(calls.byAccent().value(u"US"_s).count({u'M', u'N'}), 1);  // Germany speaks "US"
  EXPECT_EQ(calls.byAccent().value(u"UK"_s).wrongCopies(), 0);

  const ConfusionTable& numbers = h.exchangeNumbers();
  EXPECT_EQ(numbers.overall().copies(), 4);  // the state is left out
  // 14 typed as 41 aligns as two replacements, 1 by 4 and 4 by 1, so each is counted once.
  EXPECT_EQ(numbers.byAccent().value(u"UK"_s).count({u'1', u'4'}), 1);
  EXPECT_EQ(numbers.byAccent().value(u"UK"_s).count({u'4', u'1'}), 1);
  EXPECT_EQ(numbers.byDifficulty().value(QString()).count({u'4', QChar()}), 1);
  // The three are the 4 sent to K5ABC and the ones in the two 14s. One of them was dropped; the
  // one typed as 1 is a different confusion and does not raise this rate.
  EXPECT_DOUBLE_EQ(numbers.overall().rate({u'4', QChar()}), 1.0 / 3.0);  // 4 sent 3 times

  // Contact-level: one of two wrong in each session, the older one wrong.
  EXPECT_EQ(h.errors(), (ContactErrors{5, 3}));
  EXPECT_EQ(h.errorsByDifficulty().value(u"beginner"_s), (ContactErrors{2, 1}));
  EXPECT_EQ(h.errorsByDifficulty().value(u"advanced"_s), (ContactErrors{2, 1}));
  EXPECT_EQ(h.errorsByDifficulty().value(QString()), (ContactErrors{1, 1}));
  // G4ABC was copied correctly as a callsign, yet it makes the UK entry wrong through its
  // exchange.
  EXPECT_EQ(h.errorsByAccent().value(u"JP"_s), (ContactErrors{1, 1}));
  EXPECT_EQ(h.errorsByAccent().value(u"UK"_s), (ContactErrors{1, 1}));
  EXPECT_DOUBLE_EQ(h.errorsByAccent().value(u"US"_s).rate(), 1.0 / 3.0);
}

TEST_F(CopyHistoryTest, AHistoryOfOnlyRightCopiesHasNoConfusionsAndNoErrors) {
  startRun(u"run"_s, u"standard"_s);
  log(u"run"_s, u"JA1ABC"_s, u"JA1ABC"_s, u"25"_s, u"25"_s);
  log(u"run"_s, u"K5ABC"_s, u"K5ABC"_s, u"4"_s, u"4"_s);
  const CopyHistory h = history();
  EXPECT_EQ(h.callsigns().overall().copies(), 2);
  EXPECT_TRUE(h.callsigns().overall().mostFrequent().isEmpty());
  EXPECT_TRUE(h.exchangeNumbers().overall().mostFrequent().isEmpty());
  EXPECT_EQ(h.errors(), (ContactErrors{2, 0}));
  // Right copies still count as contacts, so this rate is 0 out of 2.
  EXPECT_EQ(h.errors().rate(), 0.0);
}

TEST_F(CopyHistoryTest, AnEmptyHistoryCountsNothing) {
  const CopyHistory h = history();
  EXPECT_EQ(h.callsigns().overall().copies(), 0);
  EXPECT_TRUE(h.errorsByAccent().isEmpty());
  // With no contacts the rate has to be 0 and not the result of dividing zero by zero.
  EXPECT_EQ(h.errors().rate(), 0.0);
}

}  // namespace
}  // namespace voxpile
