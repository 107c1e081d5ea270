// A training session worked through the screen's panels: the log table, the scores, the time and
// the rate, over the real session engine in virtual time.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTableView>

#include "ui/training/qso_record_list.h"
#include "ui/training/qso_record_model.h"
#include "support/log_capture.h"
#include "ui/widgets/theme.h"
#include "ui/training/training_screen_fixture.h"

namespace voxpile {
namespace {

class TrainingScreenTest : public ::testing::Test {
 protected:
  QString cell(int row, QsoRecordModel::Column column) {
    return screen.table->model().index(row, column).data().toString();
  }
  QColor colour(int row, QsoRecordModel::Column column) {
    return screen.table->model().index(row, column).data(Qt::ForegroundRole).value<QColor>();
  }
  // Inserts a contact of the current run straight into the log, as the engine would.
  void logRow(qint64 seconds, const QString& call) {
    QsoTableData row;
    row.runId = screen.manager.contestRunId();
    row.utcInSeconds = seconds;
    row.callsign = call;
    row.callsignCorrect = call;
    row.exchange = QStringLiteral("1");
    row.exchangeCorrect = QStringLiteral("1");
    ASSERT_TRUE(waitOrThrow(screen.s.database().insertQso(row)).has_value());
  }

  TrainingScreen screen;
};

// RUN stands on the primary colour, STOP on the error colour.
TEST_F(TrainingScreenTest, TheRunButtonTakesTheErrorColourWhileASessionRuns) {
  const auto background = [this] {
    // Away from the button, so it is not drawn hovered; then a point beside its text.
    QTest::mouseMove(&screen.window, QPoint(1, 1));
    TrainingScreen::settle();
    RunBtn& button = screen.runButton();
    return button.grab().toImage().pixelColor(RunBtn::kHeight / 2, button.height() / 2);
  };
  EXPECT_EQ(background(), theme::kPrimary);
  screen.pressRun();
  EXPECT_EQ(background(), theme::kError);
  screen.pressStop();
  EXPECT_EQ(background(), theme::kPrimary);
}

TEST_F(TrainingScreenTest, AWholeContactFromRunToTheLoggedRow) {
  EXPECT_EQ(screen.time(), QStringLiteral("00:00:00"));
  EXPECT_EQ(screen.rate(), QStringLiteral("--- QSOs/h"));
  screen.pressRun();
  ASSERT_TRUE(screen.playUntil([&] { return !screen.s.engine->clips().isEmpty(); }));
  const auto [call, exchange] = screen.caller();

  ASSERT_TRUE(screen.work(call, exchange));
  ASSERT_EQ(screen.table->model().rowCount(), 1);
  EXPECT_EQ(cell(0, QsoRecordModel::Call), call);
  EXPECT_EQ(cell(0, QsoRecordModel::Rst), QStringLiteral("59"));
  EXPECT_EQ(cell(0, QsoRecordModel::Exchange), exchange);
  EXPECT_EQ(cell(0, QsoRecordModel::Corrections), QString());
  EXPECT_EQ(colour(0, QsoRecordModel::Call), theme::kOnSurface);
  EXPECT_EQ(colour(0, QsoRecordModel::Exchange), theme::kOnSurface);
  EXPECT_EQ(cell(0, QsoRecordModel::Utc), screen.time());
  // The fields were cleared for the next station and the focus is back in Call.
  EXPECT_TRUE(screen.settle([&] { return screen.call().text().isEmpty(); }));
  EXPECT_EQ(screen.rst().text(), QString());
  EXPECT_TRUE(screen.call().hasFocus());

  // The next station, logged with a wrong exchange: drawn in the error colour and corrected.
  ASSERT_TRUE(screen.playUntil([&] { return screen.caller().first != call; }));
  const auto [nextCall, nextExchange] = screen.caller();
  const QString wrongExchange = nextExchange == QStringLiteral("1") ? QStringLiteral("2")
                                                                    : QStringLiteral("1");
  ASSERT_TRUE(screen.work(nextCall, wrongExchange));
  EXPECT_EQ(cell(1, QsoRecordModel::Exchange), wrongExchange);
  EXPECT_EQ(colour(1, QsoRecordModel::Exchange), theme::kError);
  EXPECT_EQ(colour(1, QsoRecordModel::Call), theme::kOnSurface);
  EXPECT_EQ(cell(1, QsoRecordModel::Corrections), nextExchange);
  // Every other row is shaded.
  EXPECT_FALSE(screen.table->model().index(0, 0).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(screen.table->model().index(1, 0).data(Qt::BackgroundRole).value<QColor>(),
            theme::kSurfaceContainerHighest);
}

TEST_F(TrainingScreenTest, ScoresAfterACorrectAnIncorrectAndAPenalisedContact) {
  screen.pressRun();
  const auto raw = ScoreArea::RawColumn;
  const auto verified = ScoreArea::VerifiedColumn;
  for (auto row : {ScoreArea::PointRow, ScoreArea::MultRow, ScoreArea::ScoreRow}) {
    EXPECT_EQ(screen.score(row, raw), QStringLiteral("0"));
    EXPECT_EQ(screen.score(row, verified), QStringLiteral("0"));
  }
  ASSERT_TRUE(screen.playUntil([&] { return !screen.s.engine->clips().isEmpty(); }));
  // Correct: both columns count it.
  auto [call, exchange] = screen.caller();
  ASSERT_TRUE(screen.work(call, exchange));
  ASSERT_TRUE(screen.settle([&] { return screen.score(ScoreArea::PointRow, verified) == "1"; }));
  EXPECT_EQ(screen.score(ScoreArea::PointRow, raw), QStringLiteral("1"));
  const QString scoreAfterOne = screen.score(ScoreArea::ScoreRow, raw);
  EXPECT_NE(scoreAfterOne, QStringLiteral("0"));
  EXPECT_EQ(screen.score(ScoreArea::ScoreRow, verified), scoreAfterOne);
  EXPECT_EQ(screen.score(ScoreArea::MultRow, raw), QStringLiteral("1"));

  // Incorrect exchange: raw counts it, verified does not.
  ASSERT_TRUE(screen.playUntil([&] { return screen.caller().first != call; }));
  std::tie(call, exchange) = screen.caller();
  ASSERT_TRUE(screen.work(call, exchange + QStringLiteral("9")));
  ASSERT_TRUE(screen.settle([&] { return screen.score(ScoreArea::PointRow, raw) == "2"; }));
  EXPECT_EQ(screen.score(ScoreArea::PointRow, verified), QStringLiteral("1"));
  EXPECT_EQ(screen.score(ScoreArea::ScoreRow, verified), scoreAfterOne);

  // A callsign logged wrong (close enough that the station answered): penalised, the verified
  // score loses what the contact added to the raw score.
  ASSERT_TRUE(screen.playUntil([&] { return screen.caller().first != call; }));
  const qint64 rawBefore = screen.score(ScoreArea::ScoreRow, raw).toLongLong();
  const qint64 verifiedBefore = screen.score(ScoreArea::ScoreRow, verified).toLongLong();
  std::tie(call, exchange) = screen.caller();
  QString wrongCall = call;
  wrongCall[wrongCall.size() - 1] = call.endsWith(u'X') ? u'Y' : u'X';
  ASSERT_TRUE(screen.work(wrongCall, exchange));
  ASSERT_TRUE(screen.settle([&] { return screen.score(ScoreArea::PointRow, raw) == "3"; }));
  const qint64 added = screen.score(ScoreArea::ScoreRow, raw).toLongLong() - rawBefore;
  EXPECT_GT(added, 0);
  EXPECT_EQ(screen.score(ScoreArea::ScoreRow, verified).toLongLong(), verifiedBefore - added);
  EXPECT_EQ(screen.score(ScoreArea::PointRow, verified), QStringLiteral("1"));
  // The log shows the wrong callsign in the error colour and the right one as its correction.
  EXPECT_EQ(cell(2, QsoRecordModel::Call), wrongCall);
  EXPECT_EQ(colour(2, QsoRecordModel::Call), theme::kError);
  EXPECT_EQ(cell(2, QsoRecordModel::Corrections), call);
}

TEST_F(TrainingScreenTest, RateAfterOneAndAfterSixContacts) {
  screen.pressRun();
  ASSERT_TRUE(screen.playUntil([&] { return !screen.s.engine->clips().isEmpty(); }));
  // The first tick shows the time and no rate yet.
  screen.tickTo(1);
  ASSERT_TRUE(screen.settle([&] { return screen.time() == QStringLiteral("00:00:01"); }));
  EXPECT_EQ(screen.rate(), QStringLiteral("--- QSOs/h"));
  logRow(30, QStringLiteral("K1ABC"));
  screen.tickTo(60);
  ASSERT_TRUE(screen.settle([&] { return screen.rate() == QStringLiteral("60.0 QSOs/h"); }));
  EXPECT_EQ(screen.time(), QStringLiteral("00:01:00"));
  EXPECT_EQ(screen.timeAndScore->timeArea().accessibleName(),
            QStringLiteral("Elapsed time 00:01:00"));
  screen.tickTo(120);
  ASSERT_TRUE(screen.settle([&] { return screen.rate() == QStringLiteral("30.0 QSOs/h"); }));

  // Six more contacts from 100 to 400 s: the latest six span five intervals in 300 s. A dupe
  // after them does not count (it would make the span 100 to 410 s).
  logRow(100, QStringLiteral("N2QQ"));
  for (int i = 1; i <= 5; ++i) logRow(100 + 60 * i, QStringLiteral("W%1XYZ").arg(i));
  logRow(410, QStringLiteral("K1ABC"));
  screen.tickTo(121);
  ASSERT_TRUE(screen.settle([&] { return screen.rate() == QStringLiteral("60.0 QSOs/h"); }));
  screen.tickTo(500);
  TrainingScreen::settle();
  EXPECT_EQ(screen.rate(), QStringLiteral("60.0 QSOs/h"));
}

TEST_F(TrainingScreenTest, AContactTheLogCannotKeepIsMarkedAndAnUnreadableLogKeepsTheRate) {
  screen.pressRun();
  ASSERT_TRUE(screen.playUntil([&] { return !screen.s.engine->clips().isEmpty(); }));
  logRow(0, QStringLiteral("K1ABC"));
  screen.tickTo(60);
  ASSERT_TRUE(screen.settle([&] { return screen.rate() == QStringLiteral("60.0 QSOs/h"); }));
  // The disk is full from here on: the contact is worked as usual and stays in view, marked.
  screen.s.failWritesTo(QStringLiteral("qso_table"));
  const auto [call, exchange] = screen.caller();
  ASSERT_TRUE(screen.work(call, exchange));
  ASSERT_EQ(screen.table->model().rowCount(), 2);
  EXPECT_EQ(cell(1, QsoRecordModel::Call), call);
  EXPECT_EQ(cell(1, QsoRecordModel::Corrections), QStringLiteral("NOT SAVED"));
  EXPECT_EQ(colour(1, QsoRecordModel::Corrections), theme::kError);
  EXPECT_TRUE(screen.table->model()
                  .index(1, QsoRecordModel::Corrections)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .contains(QStringLiteral("could not be saved")));
  // The next station calls; the focus is back in Call.
  EXPECT_TRUE(screen.settle([&] { return screen.call().text().isEmpty(); }));

  // A log that cannot even be read: the rate keeps its value, one warning for the whole spell.
  LogCapture capture;
  TrainingScreen::settle([] { return false; }, 200);
  const QString rate = screen.rate();
  screen.s.rawExec(QStringLiteral("ALTER TABLE qso_table RENAME TO qso_table_away"));
  const qint64 now = screen.manager.contestTimer().elapsedSeconds();
  screen.tickTo(now + 5);
  TrainingScreen::settle([] { return false; }, 300);
  EXPECT_EQ(screen.rate(), rate);
  EXPECT_EQ(capture.lines().filter(QStringLiteral("QSO rate cannot be read")).size(), 1);
  // Readable again for the review at the stop.
  screen.s.rawExec(QStringLiteral("ALTER TABLE qso_table_away RENAME TO qso_table"));
}

TEST_F(TrainingScreenTest, TheLogIsKeptAfterAStopAndEmptiedByTheNextSession) {
  screen.pressRun();
  for (int i = 0; i < 40; ++i) logRow(10 + i, QStringLiteral("W%1AA").arg(i));
  ASSERT_TRUE(screen.settle([&] { return screen.table->model().rowCount() == 40; }));
  // More rows than fit; the newest is visible without scrolling by hand.
  QsoRecordList& list = screen.table->list();
  ASSERT_TRUE(screen.settle([&] {
    const QRect last = list.visualRect(screen.table->model().index(39, 0));
    return list.verticalScrollBar()->maximum() > 0 && list.viewport()->rect().contains(last);
  }));

  screen.pressStop();
  TrainingScreen::settle();
  EXPECT_EQ(screen.table->model().rowCount(), 40);
  const QString time = screen.time();

  screen.pressRun();
  ASSERT_TRUE(screen.settle([&] { return screen.table->model().rowCount() == 0; }));
  EXPECT_EQ(screen.time(), time);  // until the first tick of the new session
  screen.tickTo(1);
  ASSERT_TRUE(screen.settle([&] { return screen.time() == QStringLiteral("00:00:01"); }));
}

}  // namespace
}  // namespace voxpile
