// The past sessions dialog over real settings and a real log: its rows, the replay a row
// arranges, and the export each row offers.
#include "ui/review/past_sessions_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "training/operator_input_event.h"
#include "training/session_file.h"
#include "training/session_station_record.h"
#include "ui/review/review_fixture.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each test prepares settings and, where an export needs it, the session log through `f`, and only
// then calls `open`, so the stored reviews are there before the dialog exists. Clicks on a row or
// its buttons come back as changed settings, dialog signals, a snack bar in `window`, or entries
// in `f.asked` and `f.results`. `f` is declared before `window`, so the program's theme is applied
// before the window is built and taken back only after the window is gone.
class PastSessionsDialogTest : public ::testing::Test {
 protected:
  PastSessionsDialogTest() {
    window.resize(1280, 720);
    window.show();
  }

  // The returned pointer owns the dialog. As a local of the test it is destroyed before `window`,
  // the widget it was opened over.
  std::unique_ptr<PastSessionsDialog> open() {
    auto dialog = std::make_unique<PastSessionsDialog>(f.s.settings, &f.exporter, f.s.scheduler,
                                                       &window);
    dialog->show();
    return dialog;
  }

  ReviewFixture f;
  QWidget window;
};

TEST_F(PastSessionsDialogTest, WithoutStoredReviewsSaysSo) {
  const auto dialog = open();
  EXPECT_EQ(dialog->windowTitle(), u"Past sessions"_s);
  EXPECT_EQ(dialog->emptyText(), u"No completed sessions yet."_s);
  EXPECT_TRUE(dialog->rows().isEmpty());
  // The close button has to end with Rejected. Choosing a row also hides the dialog but ends with
  // Accepted, so visibility alone would not tell the two apart.
  QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(PastSessionsDialogTest, OneRowPerStoredReviewNewestFirst) {
  // Both reviews get the same start and end time from the fixture, so those times cannot decide
  // the order. The one saved last has to come first.
  saveSessionReview(f.s.settings, ReviewFixture::review(u"older"_s, 20, 15));
  TrainingRunReview newer = ReviewFixture::review(u"newer"_s, 3, 1);
  saveSessionReview(f.s.settings, newer);
  const auto dialog = open();
  EXPECT_EQ(dialog->emptyText(), QString());
  const QList<PastSessionRow*> rows = dialog->rows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->review().metadata().runId(), u"newer"_s);
  EXPECT_EQ(rows[1]->title(), u"CQ WPX · run"_s);
  // 20 contacts in 15 minutes, 15 of them right.
  EXPECT_EQ(rows[1]->subtitle(), u"20 QSOs · 75.0% · 80.0/h · seed 12345"_s);
  EXPECT_EQ(rows[1]->trailing(), u"321 pts"_s);
  EXPECT_EQ(rows[1]->accessibleName(), u"CQ WPX, 75.0 percent accuracy"_s);
  // One right out of 3 is 33.3%, and 3 contacts in a quarter of an hour make 12 an hour.
  EXPECT_EQ(rows[0]->subtitle(), u"3 QSOs · 33.3% · 12.0/h · seed 12345"_s);
  ReviewFixture::screenshot(*dialog, u"past_sessions.png"_s);
}

// With 1234 contacts, all right, in 15 minutes, the summary has to hold 100.0%, a rate of 4936.0/h
// and the long seed in a single row.
TEST_F(PastSessionsDialogTest, ALongSummaryWidensTheListSoNoRowIsCutOff) {
  // A 10-digit seed, a full score and a four-digit rate.
  saveSessionReview(f.s.settings, ReviewFixture::review(u"long"_s, 1234, 1234, 0, u"stopped"_s,
                                                        1938471116));
  const auto dialog = open();
  ASSERT_EQ(dialog->rows().size(), 1);
  // Layout requests are posted events. Without this pass the button and the list could still have
  // their sizes from before the layout settled.
  QCoreApplication::processEvents();
  const auto* button = dialog->rows()[0]->findChild<QPushButton*>(u"rowExport"_s);
  const auto* list = dialog->findChild<QScrollArea*>(u"pastSessionsList"_s);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(list, nullptr);
  // The button's position is relative to its own parent, so it is mapped into the viewport before
  // comparing. The whole rectangle has to lie inside: a button cut at the right edge or reachable
  // only by scrolling fails.
  const QRect buttonInViewport(button->mapTo(list->viewport(), QPoint(0, 0)), button->size());
  EXPECT_TRUE(list->viewport()->rect().contains(buttonInViewport))
      << "export button at x " << buttonInViewport.x() << ".." << buttonInViewport.right()
      << ", list " << list->viewport()->width() << " wide";
}

TEST_F(PastSessionsDialogTest, ClickingARowArrangesItsReplayClosesAndSaysSo) {
  TrainingRunReview review = ReviewFixture::review(u"to-replay"_s, 5, 4);
  saveSessionReview(f.s.settings, review);
  // Contest and difficulty are set to values that differ from the review's, so the checks after
  // the click can pass only if the click itself changed them.
  f.s.settings.setContestId(u"JIDX-SSB"_s);
  f.s.settings.setDifficultyId(u"beginner"_s);
  const auto dialog = open();
  ASSERT_EQ(dialog->rows().size(), 1);
  QString notice;
  QObject::connect(dialog.get(), &PastSessionsDialog::replayArranged,
                   [&](const QString& text) { notice = text; });

  // The point is relative to the row and near its left end, so the click reaches the row itself
  // and not its review or export button.
  QTest::mouseClick(dialog->rows()[0], Qt::LeftButton, {}, QPoint(40, 20));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Both seeds are the ones `ReviewFixture::review` gives: 12345 is its default question seed and
  // 678 its audio seed.
  EXPECT_EQ(f.s.settings.pendingQuestionSeed(), 12345);
  EXPECT_EQ(f.s.settings.pendingAudioSeed(), 678);
  EXPECT_EQ(f.s.settings.pendingReplayRunId(), u"to-replay"_s);
  EXPECT_EQ(f.s.settings.contestId(), u"CQ-WPX"_s);
  EXPECT_EQ(f.s.settings.contestModeId(), u"run"_s);
  EXPECT_EQ(f.s.settings.difficultyId(), u"advanced"_s);
  EXPECT_EQ(notice, u"Next session will replay practice seed 12345."_s);
  // The snack bar shows in the window beneath the closed dialog.
  ASSERT_NE(SnackBar::current(window), nullptr);
  EXPECT_EQ(SnackBar::current(window)->text(), notice);
}

TEST_F(PastSessionsDialogTest, ARowsReviewButtonClosesAndAsksForThatSessionsReviewWithoutAReplay) {
  saveSessionReview(f.s.settings, ReviewFixture::review(u"older"_s, 3, 3));
  saveSessionReview(f.s.settings, ReviewFixture::review(u"newer"_s, 5, 4));
  const auto dialog = open();
  ASSERT_EQ(dialog->rows().size(), 2);
  QList<TrainingRunReview> asked;
  QObject::connect(dialog.get(), &PastSessionsDialog::reviewRequested,
                   [&](const TrainingRunReview& review) { asked.append(review); });
  // The second row is the older session. Taking it instead of the first catches a dialog that
  // would hand over the newest review whichever row was used.
  QPushButton* button = dialog->rows()[1]->reviewButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), u"Review"_s);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.first().metadata().runId(), u"older"_s);
  // Reviewing and replaying both close the dialog, so the settings are checked to show that no
  // replay was arranged along the way.
  EXPECT_FALSE(f.s.settings.pendingReplayRunId().has_value());
}

TEST_F(PastSessionsDialogTest, TheReplayNoticeLetsClicksThroughToTheButtonItCovers) {
  saveSessionReview(f.s.settings, ReviewFixture::review(u"to-replay"_s, 5, 4));
  // Where the run button is: at the bottom of the window, under the notice.
  QPushButton run(u"RUN"_s, &window);
  // The button reaches from y 620 to 820 in a window 720 high, so its visible part is the bottom
  // strip where the notice appears. It is a local child of `window` and is destroyed first, which
  // removes it from the window's children in time.
  run.setGeometry(540, 620, 200, 80);
  run.show();
  const auto dialog = open();
  QTest::mouseClick(dialog->rows()[0], Qt::LeftButton, {}, QPoint(40, 20));
  SnackBar* bar = SnackBar::current(window);
  ASSERT_NE(bar, nullptr);
  // Without an overlap the point computed next would mean nothing, and the test would say nothing
  // about covered clicks.
  ASSERT_TRUE(bar->geometry().intersects(run.geometry()));
  const QPoint covered = bar->geometry().intersected(run.geometry()).center();
  // `childAt` passes over widgets that are transparent for mouse events, so it returns the button
  // only if the notice lets the mouse through. A notice that took clicks would be returned itself.
  EXPECT_EQ(window.childAt(covered), &run);
}

TEST_F(PastSessionsDialogTest, EachRowExportsItsOwnSessionsLog) {
  f.log(u"first"_s, 30, u"K2XX"_s, u"K2XX"_s, u"015"_s, u"015"_s);
  // The typed call JA1XY differs from the right one, JA1XX. The export is later searched for
  // JA1XY, which shows that the log carries what the operator typed.
  f.log(u"second"_s, 65, u"JA1XY"_s, u"JA1XX"_s, u"007"_s, u"007"_s);
  f.log(u"second"_s, 70, u"JA1XY"_s, u"JA1XX"_s, u"007"_s, u"007"_s);
  saveSessionReview(f.s.settings, ReviewFixture::review(u"first"_s, 1, 1));
  saveSessionReview(f.s.settings, ReviewFixture::review(u"second"_s, 1, 0, 1));
  const auto dialog = open();
  ASSERT_EQ(dialog->rows().size(), 2);
  ASSERT_NE(dialog->rows()[0]->exportMenu(), nullptr);
  // One entry a format, ADIF second.
  ASSERT_EQ(ReviewFixture::entriesOf(*dialog->rows()[0]->exportMenu()),
            ReviewFixture::exportMenuLabels());

  // The fixture's save dialog replies with whatever `answer` holds when it is asked, so the path
  // has to be set before the menu entry is triggered.
  f.answer = f.pathIn(u"second.adi"_s);
  dialog->rows()[0]->exportMenu()->actions()[1]->trigger();
  // The export runs asynchronously and its result arrives through a signal, so the file may be
  // read only after a result has been collected.
  ASSERT_TRUE(f.settle([&] { return !f.results.isEmpty(); }));
  ASSERT_EQ(f.results[0].status, LogExportResult::Status::Saved) << f.results[0].message.toStdString();
  EXPECT_EQ(f.asked[0].parent.data(), dialog.get());
  EXPECT_EQ(f.asked[0].caption, u"Export ADIF log"_s);
  EXPECT_TRUE(f.asked[0].suggestedPath.endsWith(u".adi"_s));
  EXPECT_EQ(f.asked[0].filter, u"ADIF log (*.adi)"_s);
  const QString adif = ReviewFixture::read(*f.answer);
  // Both contacts of that session, the duplicate too, and nothing of the other session.
  EXPECT_EQ(adif.count(u"<EOR>"_s), 2);
  EXPECT_EQ(adif.count(u"<CALL:5>JA1XY "_s), 2);
  EXPECT_FALSE(adif.contains(u"K2XX"_s));
  // The first contact was logged 65 seconds into a session that began at 12:00:00, which gives
  // 12:01:05.
  EXPECT_TRUE(adif.contains(u"<TIME_ON:6>120105 "_s));
  // The sent numbers run 1 and 2 for this session's two contacts, not counting the other session's
  // contact, while the received 007 is written without its leading zeros.
  EXPECT_TRUE(adif.contains(u"<STX:1>1 "_s));
  EXPECT_TRUE(adif.contains(u"<STX:1>2 "_s));
  EXPECT_TRUE(adif.contains(u"<SRX:1>7 "_s));
  // Exporting keeps the dialog open and arranges no replay.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(f.s.settings.pendingReplayRunId().has_value());
  // The outcome shows at the bottom of the window beneath the dialog.
  SnackBar* bar = SnackBar::current(*dialog);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->window(), &window);
  EXPECT_TRUE(bar->text().startsWith(u"ADIF log saved to "_s));
}

// The event log of a session as it is kept: of an older version (no inputs), of a session cut
// short (inputs, no stop) or of one that ended.
enum class Kept { Older, CutShort, Ended };
// Writes one run's events in time order and waits until they are stored, throwing if that fails.
// The answer is there in all three cases. Older stores just that one row, CutShort adds the
// station and two inputs for 4 rows, and Ended also has the stop for 5.
void storeEventLog(ReviewFixture& f, const QString& runId, Kept kept) {
  const bool withInputs = kept != Kept::Older;
  QList<EventLogTableData> rows;
  const auto add = [&](qint64 ms, const QString& type, const QString& payload) {
    rows.append({.runId = runId, .elapsedMs = ms, .eventType = type, .payload = payload});
  };
  if (withInputs) {
    SessionStationRecord station;
    station.stationCallsign = u"W1AW"_s;
    station.durationMinutes = 15;
    add(0, SessionStationRecord::kType.toString(), station.encode());
  }
  const TrainingRunEvent answer({.elapsedMs = 1000, .callsign = u"K2XX"_s, .exchange = u"015"_s,
                                 .pileupCallsigns = {u"K2XX"_s}, .modeId = u"run"_s});
  add(1000, answer.type(), answer.encode());
  if (withInputs) {
    for (const OperatorInputEvent& input :
         {OperatorInputEvent::entry(4000, u"call"_s, u"K2XX"_s),
          OperatorInputEvent::key(4100, u"submit"_s, 0), OperatorInputEvent::stop(30000, u"stopped"_s, 3)}) {
      // Leaving out the stop is the only difference between a session cut short and one that
      // ended.
      if (kept == Kept::CutShort && input.kind() == OperatorInputEvent::Kind::Stop) continue;
      add(input.elapsedMs(), input.type(), input.encode());
    }
  }
  waitOrThrow(f.s.database().insertEvents(rows));
}

TEST_F(PastSessionsDialogTest, ExportsASessionForVerificationOrSaysWhyOneCannotBe) {
  f.log(u"cut"_s, 30, u"K2XX"_s, u"K2XX"_s, u"015"_s, u"015"_s);
  f.log(u"older"_s, 30, u"K2XX"_s, u"K2XX"_s, u"015"_s, u"015"_s);
  // The typed exchange 015 is wrong, the right one being 014, so the decoded file can be checked
  // for the right value and not just for what was typed.
  f.log(u"newer"_s, 30, u"K2XX"_s, u"K2XX"_s, u"015"_s, u"014"_s);
  storeEventLog(f, u"cut"_s, Kept::CutShort);
  storeEventLog(f, u"older"_s, Kept::Older);
  storeEventLog(f, u"newer"_s, Kept::Ended);
  saveSessionReview(f.s.settings, ReviewFixture::review(u"cut"_s, 1, 1, 0, u"interrupted"_s));
  saveSessionReview(f.s.settings, ReviewFixture::review(u"older"_s, 1, 1));
  // Saved last, so this session is row 0. The older one is row 1 and the one cut short is row 2.
  saveSessionReview(f.s.settings, ReviewFixture::review(u"newer"_s, 1, 0));
  const auto dialog = open();
  ASSERT_EQ(dialog->rows().size(), 3);

  f.answer = f.pathIn(u"newer.voxsession"_s);
  // The verification entry is the last in the menu, below the separator that follows the log
  // formats.
  dialog->rows()[0]->exportMenu()->actions().last()->trigger();
  ASSERT_TRUE(f.settle([&] { return f.results.size() == 1; }));
  ASSERT_EQ(f.results[0].status, LogExportResult::Status::Saved) << f.results[0].message.toStdString();
  ASSERT_EQ(f.asked.size(), 1);
  EXPECT_EQ(f.asked[0].caption, u"Export session for verification"_s);
  // The suggested name joins the station's call, the contest and the start of the session, 1 May
  // 2024 at 12:00 UTC.
  EXPECT_TRUE(f.asked[0].suggestedPath.endsWith(u"/W1AW-CQ-WPX-SSB-20240501-1200.voxsession"_s))
      << f.asked[0].suggestedPath.toStdString();
  QFile written(*f.answer);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const SessionFile::Read read = SessionFile::decode(written.readAll());
  EXPECT_TRUE(read.digestMatches);
  EXPECT_EQ(read.file.review.metadata().runId(), u"newer"_s);
  ASSERT_EQ(read.file.contacts.size(), 1);
  EXPECT_EQ(read.file.contacts[0].exchangeCorrect, u"014"_s);
  EXPECT_EQ(read.file.answers.size(), 1);
  // The three inputs are the typed call, the submit key and the stop.
  EXPECT_EQ(read.file.inputs.size(), 3);
  EXPECT_TRUE(SnackBar::current(*dialog)->text().startsWith(u"Session saved to "_s));

  // A session of an older version kept no inputs: no file is asked for, and the words say why.
  dialog->rows()[1]->exportMenu()->actions().last()->trigger();
  ASSERT_TRUE(f.settle([&] { return f.results.size() == 2; }));
  EXPECT_EQ(f.results[1].status, LogExportResult::Status::NothingToExport);
  EXPECT_THAT(f.results[1].message.toStdString(),
              ::testing::HasSubstr("recorded before Voxpile kept the operator's keys"));
  // The count is still 1 from the first export, so this one ended before any save dialog was asked
  // for. `answer` still holds a path, so a request would have shown up here.
  EXPECT_EQ(f.asked.size(), 1);
  EXPECT_EQ(SnackBar::current(*dialog)->text(), f.results[1].message);

  // Nor can a session cut short: where it would have gone on is not known.
  dialog->rows()[2]->exportMenu()->actions().last()->trigger();
  ASSERT_TRUE(f.settle([&] { return f.results.size() == 3; }));
  EXPECT_EQ(f.results[2].status, LogExportResult::Status::NothingToExport);
  EXPECT_THAT(f.results[2].message.toStdString(), ::testing::HasSubstr("was cut short"));
  EXPECT_EQ(f.asked.size(), 1);
}

}  // namespace
}  // namespace voxpile
