// The past sessions dialog over real settings and a real log: its rows, the replay a row
// arranges, and the export each row offers.
#include "ui/review/past_sessions_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "ui/review/review_fixture.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

class PastSessionsDialogTest : public ::testing::Test {
 protected:
  PastSessionsDialogTest() {
    window.resize(1280, 720);
    window.show();
  }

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
  QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(PastSessionsDialogTest, OneRowPerStoredReviewNewestFirst) {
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
  EXPECT_EQ(rows[0]->subtitle(), u"3 QSOs · 33.3% · 12.0/h · seed 12345"_s);
  ReviewFixture::screenshot(*dialog, u"past_sessions.png"_s);
}

TEST_F(PastSessionsDialogTest, ALongSummaryWidensTheListSoNoRowIsCutOff) {
  // A 10-digit seed, a full score and a four-digit rate.
  saveSessionReview(f.s.settings, ReviewFixture::review(u"long"_s, 1234, 1234, 0, u"stopped"_s,
                                                        1938471116));
  const auto dialog = open();
  ASSERT_EQ(dialog->rows().size(), 1);
  QCoreApplication::processEvents();
  const auto* button = dialog->rows()[0]->findChild<QPushButton*>(u"rowExport"_s);
  const auto* list = dialog->findChild<QScrollArea*>(u"pastSessionsList"_s);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(list, nullptr);
  const QRect buttonInViewport(button->mapTo(list->viewport(), QPoint(0, 0)), button->size());
  EXPECT_TRUE(list->viewport()->rect().contains(buttonInViewport))
      << "export button at x " << buttonInViewport.x() << ".." << buttonInViewport.right()
      << ", list " << list->viewport()->width() << " wide";
}

TEST_F(PastSessionsDialogTest, ClickingARowArrangesItsReplayClosesAndSaysSo) {
  TrainingRunReview review = ReviewFixture::review(u"to-replay"_s, 5, 4);
  saveSessionReview(f.s.settings, review);
  f.s.settings.setContestId(u"JIDX-SSB"_s);
  f.s.settings.setDifficultyId(u"beginner"_s);
  const auto dialog = open();
  ASSERT_EQ(dialog->rows().size(), 1);
  QString notice;
  QObject::connect(dialog.get(), &PastSessionsDialog::replayArranged,
                   [&](const QString& text) { notice = text; });

  QTest::mouseClick(dialog->rows()[0], Qt::LeftButton, {}, QPoint(40, 20));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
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
  QPushButton* button = dialog->rows()[1]->reviewButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), u"Review"_s);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked.first().metadata().runId(), u"older"_s);
  EXPECT_FALSE(f.s.settings.pendingReplayRunId().has_value());
}

TEST_F(PastSessionsDialogTest, TheReplayNoticeLetsClicksThroughToTheButtonItCovers) {
  saveSessionReview(f.s.settings, ReviewFixture::review(u"to-replay"_s, 5, 4));
  // Where the run button is: at the bottom of the window, under the notice.
  QPushButton run(u"RUN"_s, &window);
  run.setGeometry(540, 620, 200, 80);
  run.show();
  const auto dialog = open();
  QTest::mouseClick(dialog->rows()[0], Qt::LeftButton, {}, QPoint(40, 20));
  SnackBar* bar = SnackBar::current(window);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->geometry().intersects(run.geometry()));
  const QPoint covered = bar->geometry().intersected(run.geometry()).center();
  EXPECT_EQ(window.childAt(covered), &run);
}

TEST_F(PastSessionsDialogTest, EachRowExportsItsOwnSessionsLog) {
  f.log(u"first"_s, 30, u"K2XX"_s, u"K2XX"_s, u"015"_s, u"015"_s);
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

  f.answer = f.pathIn(u"second.adi"_s);
  dialog->rows()[0]->exportMenu()->actions()[1]->trigger();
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
  EXPECT_TRUE(adif.contains(u"<TIME_ON:6>120105 "_s));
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

}  // namespace
}  // namespace voxpile
