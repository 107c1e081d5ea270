// The review overlay over the real session services: what it shows for a review, the replay it
// arranges, the mistakes it lists and the log it exports.
#include "ui/review/training_review_overlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextDocumentFragment>

#include "ui/frame/main_page.h"
#include "training/drill_plan.h"
#include "ui/review/review_fixture.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using Stats = QList<std::pair<QString, QString>>;

// Caption and value of each statistics block on the card, in reading order.
Stats shownStatistics(const TrainingReviewOverlay& overlay) {
  Stats shown;
  const auto* box = overlay.card()->findChild<QWidget*>(u"reviewStats"_s);
  if (box == nullptr) {
    ADD_FAILURE() << "no statistics on the card";
    return shown;
  }
  for (int i = 0; i < box->layout()->count(); ++i) {
    const QWidget* block = box->layout()->itemAt(i)->widget();
    const auto* caption = block->findChild<QLabel*>(u"statCaption"_s);
    const auto* value = block->findChild<QLabel*>(u"statValue"_s);
    if (caption == nullptr || value == nullptr) {
      ADD_FAILURE() << "a statistics block without caption or value";
      continue;
    }
    shown.append({caption->text(), value->text()});
  }
  return shown;
}

// The cells of each line of the mistakes list, left to right: time, the call and exchange
// logged, the call and exchange the station sent.
QList<QList<QLabel*>> shownMistakes(const TrainingReviewOverlay& overlay) {
  QList<QList<QLabel*>> lines;
  const auto* list = overlay.card()->findChild<QScrollArea*>(u"mistakesList"_s);
  const auto* grid = list && list->widget() ? qobject_cast<QGridLayout*>(list->widget()->layout())
                                            : nullptr;
  if (grid == nullptr) {
    ADD_FAILURE() << "no mistakes list";
    return lines;
  }
  // Row 0 holds the column headers.
  for (int row = 1; row < grid->rowCount(); ++row) {
    QList<QLabel*> cells;
    for (int column = 0; column < 5; ++column) {
      const QLayoutItem* item = grid->itemAtPosition(row, column);
      if (auto* cell = item ? qobject_cast<QLabel*>(item->widget()) : nullptr) cells.append(cell);
    }
    if (!cells.isEmpty()) lines.append(cells);
  }
  return lines;
}

QString plainText(const QLabel* cell) {
  return QTextDocumentFragment::fromHtml(cell->text()).toPlainText();
}

QColor textColour(QLabel* cell) {
  cell->ensurePolished();
  return cell->palette().color(cell->foregroundRole());
}

class TrainingReviewOverlayTest : public ::testing::Test {
 protected:
  TrainingReviewOverlayTest() {
    window.resize(1280, 720);
    overlay = new TrainingReviewOverlay(cubit, f.s.settings, &f.exporter, f.s.scheduler);
    // As the home page lays it over the training screen.
    window.setReviewOverlay(overlay);
    overlay->hide();
    window.show();
  }

  // Shows `review` and waits until its mistakes have been read.
  void show(const TrainingRunReview& review, bool recordStored = true) {
    cubit.show(review, recordStored);
    ASSERT_TRUE(f.settle([&] {
      return cubit.state().mistakesStatus != TrainingReviewState::Mistakes::Loading;
    }));
  }

  ReviewFixture f;
  TrainingReviewCubit cubit{f.manager, f.s.database()};
  MainPage window;
  TrainingReviewOverlay* overlay = nullptr;
};

TEST_F(TrainingReviewOverlayTest, HiddenUntilAReviewArrivesThenShowsItsStatistics) {
  EXPECT_FALSE(overlay->isVisible());
  show(ReviewFixture::review(u"run-a"_s, 10, 8));
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->endReasonText(), QString());
  EXPECT_EQ(overlay->subtitleText(), u"CQ WPX · run · advanced"_s);
  // 10 contacts in 15 minutes: 40 an hour. No duplicates, so no "Duplicates" block.
  EXPECT_EQ(shownStatistics(*overlay),
            (Stats{{u"QSOs"_s, u"10"_s},
                   {u"Accuracy"_s, u"80.0%"_s},
                   {u"Rate"_s, u"40.0/h"_s},
                   {u"Score"_s, u"321"_s},
                   {u"Call errors"_s, u"2"_s},
                   {u"Exchange errors"_s, u"1"_s}}));
  EXPECT_EQ(overlay->practiceSeedText(), u"Practice seed: 12345"_s);
  // The card is centred and no wider than 510.
  const QRect card = overlay->card()->geometry();
  EXPECT_LE(card.width(), TrainingReviewOverlay::kCardMaxWidth);
  EXPECT_NEAR(card.center().x(), 640, 1);
  // The scrim takes the clicks: nothing beneath it is reached.
  EXPECT_EQ(window.childAt(QPoint(5, 5)), overlay);

  QTest::mouseClick(overlay->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_FALSE(cubit.state().review.has_value());

  // The next review shows again, with Close in focus; Escape closes it too.
  show(ReviewFixture::review(u"run-a2"_s, 1, 1));
  ASSERT_TRUE(overlay->isVisible());
  EXPECT_TRUE(overlay->closeButton()->hasFocus());
  QTest::keyClick(overlay, Qt::Key_Escape);
  EXPECT_FALSE(overlay->isVisible());
}

TEST_F(TrainingReviewOverlayTest, DuplicatesEndReasonsAndAnEmptySession) {
  show(ReviewFixture::review(u"run-b"_s, 12, 12, 2, u"callsign_pool_exhausted"_s));
  EXPECT_EQ(overlay->endReasonText(),
            u"Training completed. All available stations have been used."_s);
  const Stats stats = shownStatistics(*overlay);
  ASSERT_GE(stats.size(), 3);
  EXPECT_EQ(stats[0].first, u"QSOs"_s);
  EXPECT_EQ(stats[1], (std::pair{u"Duplicates"_s, u"2"_s}));
  EXPECT_EQ(stats[2].first, u"Accuracy"_s);

  // A newer review replaces the one on show.
  show(ReviewFixture::review(u"run-c"_s, 0, 0, 0, u"replay_completed"_s));
  EXPECT_EQ(overlay->endReasonText(), u"Replay completed. All recorded answers have been replayed."_s);
  EXPECT_EQ(shownStatistics(*overlay).value(0), (std::pair{u"QSOs"_s, u"0"_s}));
  EXPECT_EQ(shownStatistics(*overlay).value(1), (std::pair{u"Accuracy"_s, u"0.0%"_s}));
  // Nothing to list for a session without contacts.
  EXPECT_FALSE(overlay->mistakesButton()->isVisibleTo(overlay));
  EXPECT_EQ(overlay->noMistakesText(), QString());

  show(ReviewFixture::review(u"run-d"_s, 5, 5, 0, u"duration_elapsed"_s));
  EXPECT_EQ(overlay->endReasonText(), QString());
  EXPECT_TRUE(overlay->replayButton()->isVisibleTo(overlay));

  show(ReviewFixture::review(u"run-d2"_s, 5, 5, 0, u"interrupted"_s));
  EXPECT_EQ(overlay->endReasonText(),
            u"This session was cut short: the program ended before it was stopped."_s);
  // A session whose record could not all be stored is not offered for replay, and says why.
  show(ReviewFixture::review(u"run-d3"_s, 5, 5, 0, u"stopped"_s), /*recordStored=*/false);
  EXPECT_EQ(overlay->endReasonText(), u"Part of this session could not be saved (the disk may be "
                                      u"full), so it cannot be replayed."_s);
  EXPECT_FALSE(overlay->replayButton()->isVisibleTo(overlay));
  show(ReviewFixture::review(u"run-d4"_s, 5, 5, 0, u"stopped"_s));
  EXPECT_TRUE(overlay->replayButton()->isVisibleTo(overlay));
}

TEST_F(TrainingReviewOverlayTest, ReplayStoresTheSessionForTheNextStartClosesAndSaysSo) {
  f.s.settings.setContestId(u"ARRL-DX"_s);
  f.s.settings.setContestModeId(u"pileup"_s);
  show(ReviewFixture::review(u"run-e"_s, 3, 3));
  QTest::mouseClick(overlay->replayButton(), Qt::LeftButton);

  EXPECT_EQ(f.s.settings.pendingQuestionSeed(), 12345);
  EXPECT_EQ(f.s.settings.pendingAudioSeed(), 678);
  EXPECT_EQ(f.s.settings.pendingReplayRunId(), u"run-e"_s);
  EXPECT_EQ(f.s.settings.contestId(), u"CQ-WPX"_s);
  EXPECT_EQ(f.s.settings.contestModeId(), u"run"_s);
  EXPECT_EQ(f.s.settings.difficultyId(), u"advanced"_s);
  EXPECT_FALSE(overlay->isVisible());
  SnackBar* bar = SnackBar::current(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(), u"Next session will replay practice seed 12345."_s);
  // At the foot of the log, in the middle: clear of the keys and RUN.
  QWidget* log = window.area(MainPageArea::QsoLog);
  const QRect logRect(log->mapTo(&window, QPoint(0, 0)), log->size());
  EXPECT_NEAR(bar->geometry().center().x(), logRect.center().x(), 1);
  EXPECT_EQ(bar->geometry().bottom(), logRect.bottom() - SnackBar::kBottomMargin);
  // It closes by itself.
  f.s.scheduler.advance(SnackBar::kDefaultDurationMs);
  EXPECT_EQ(SnackBar::current(window), nullptr);
}

TEST_F(TrainingReviewOverlayTest, ShowMistakesListsWhatWasLoggedBesideWhatWasSent) {
  f.log(u"run-f"_s, 12, u"K2XY"_s, u"K2XX"_s, u"015"_s, u"015"_s);
  f.log(u"run-f"_s, 40, u"W1AW"_s, u"W1AW"_s, u"7"_s, u"7"_s);
  f.log(u"run-f"_s, 75, u"DL1ABC"_s, u"DL1ABC"_s, u"12"_s, u"21"_s);
  // W1AW again, logged for W1AX who really called: not counted, yet a mistake.
  f.log(u"run-f"_s, 90, u"W1AW"_s, u"W1AX"_s, u"7"_s, u"7"_s);
  show(ReviewFixture::review(u"run-f"_s, 3, 1));

  // What was misheard most, in words: X as Y and X as W, 21 as 12 (two replacements), once each;
  // ties go by the sent character.
  ASSERT_TRUE(overlay->misheardLabel()->isVisibleTo(overlay));
  EXPECT_EQ(overlay->misheardLabel()->text(),
            u"You copied 1 as 2 once\nYou copied 2 as 1 once\nYou copied X as W once"_s);

  QPushButton* toggle = overlay->mistakesButton();
  ASSERT_TRUE(toggle->isVisibleTo(overlay));
  EXPECT_TRUE(toggle->text().endsWith(u"Show mistakes (3)"_s)) << toggle->text().toStdString();
  EXPECT_FALSE(overlay->mistakesExpanded());
  EXPECT_EQ(overlay->card()->width(), TrainingReviewOverlay::kCardMaxWidth);
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(overlay->mistakesExpanded());
  // The list opens below; the card keeps its width.
  EXPECT_EQ(overlay->card()->width(), TrainingReviewOverlay::kCardMaxWidth);
  EXPECT_TRUE(toggle->text().endsWith(u"Hide mistakes (3)"_s));

  const QList<QList<QLabel*>> lines = shownMistakes(*overlay);
  ASSERT_EQ(lines.size(), 3);
  ASSERT_EQ(lines[0].size(), 5);
  ASSERT_EQ(lines[1].size(), 5);
  const auto texts = [](const QList<QLabel*>& cells) {
    QStringList shown;
    for (const QLabel* cell : cells) shown.append(plainText(cell));
    return shown;
  };
  EXPECT_EQ(texts(lines[0]),
            (QStringList{u"00:00:12"_s, u"K2XY"_s, u"015"_s, u"K2XX"_s, u"015"_s}));
  EXPECT_EQ(texts(lines[1]),
            (QStringList{u"00:01:15"_s, u"DL1ABC"_s, u"12"_s, u"DL1ABC"_s, u"21"_s}));
  EXPECT_EQ(texts(lines[2]),
            (QStringList{u"00:01:30 DUPE"_s, u"W1AW"_s, u"7"_s, u"W1AX"_s, u"7"_s}));
  // Only the wrong letter is set off, in the error colour on the logged side.
  const QString loggedCall = lines[0][1]->text();
  EXPECT_TRUE(loggedCall.startsWith(u"K2X<span"_s)) << loggedCall.toStdString();
  EXPECT_TRUE(loggedCall.contains(theme::css(theme::kError)));
  EXPECT_TRUE(loggedCall.endsWith(u">Y</span>"_s));
  EXPECT_TRUE(lines[0][3]->text().endsWith(u">X</span>"_s));
  EXPECT_FALSE(lines[0][2]->text().contains(u"<span"_s));
  EXPECT_FALSE(lines[1][1]->text().contains(u"<span"_s));
  // What was right is muted; what was wrong stands out.
  EXPECT_EQ(textColour(lines[0][1]), theme::kOnSurface);
  EXPECT_EQ(textColour(lines[0][2]), theme::kOnSurfaceVariant);
  EXPECT_EQ(textColour(lines[1][1]), theme::kOnSurfaceVariant);
  EXPECT_EQ(textColour(lines[1][4]), theme::kOnSurface);

  ReviewFixture::screenshot(window, u"review_overlay_mistakes.png"_s);
}

TEST_F(TrainingReviewOverlayTest, ASessionWithoutMistakesSaysEveryContactWasRight) {
  f.log(u"run-g"_s, 12, u"K2XX"_s, u"K2XX"_s, u"015"_s, u"015"_s);
  show(ReviewFixture::review(u"run-g"_s, 1, 1));
  EXPECT_FALSE(overlay->mistakesButton()->isVisibleTo(overlay));
  EXPECT_EQ(overlay->noMistakesText(), u"Every contact was right."_s);
  EXPECT_FALSE(overlay->misheardLabel()->isVisibleTo(overlay));
}

// A drill's review of `qsoCount` contacts, with `plan` stored in its event log as the session
// stores it.
TrainingRunReview drillReview(ReviewFixture& f, const QString& runId, qint64 qsoCount,
                              const DrillPlan& plan) {
  TrainingRunReview::Fields fields = ReviewFixture::review(runId, qsoCount, qsoCount).fields();
  TrainingRunMetadata::Fields metadata = fields.metadata.fields();
  metadata.modeId = u"drill"_s;
  fields.metadata = TrainingRunMetadata(std::move(metadata));
  EventLogTableData row;
  row.runId = runId;
  row.eventType = DrillPlan::kEventType.toString();
  row.payload = plan.encode();
  waitOrThrow(f.s.database().insertEvents({row}));
  return TrainingRunReview(std::move(fields));
}

TEST_F(TrainingReviewOverlayTest, ADrillComparesItsConfusionsWithTheirRatesBeforeIt) {
  const DrillPlan plan({{{u'M', u'N'}, 12, 100}, {{u'5', QChar()}, 1, 10}}, {u"JP"_s},
                       TrainingDifficulty::Standard);
  // M sent three times, once as N; 5 sent twice, never dropped.
  f.log(u"drill-a"_s, 10, u"JN1AC"_s, u"JM1AC"_s, u"001"_s, u"001"_s);
  f.log(u"drill-a"_s, 30, u"JM2AM"_s, u"JM2AM"_s, u"002"_s, u"002"_s);
  f.log(u"drill-a"_s, 50, u"JA5XY"_s, u"JA5XY"_s, u"003"_s, u"003"_s);
  f.log(u"drill-a"_s, 70, u"JA5ZZ"_s, u"JA5ZZ"_s, u"004"_s, u"004"_s);
  show(drillReview(f, u"drill-a"_s, 4, plan));
  ASSERT_TRUE(f.settle([&] { return !cubit.state().drillOutcomes.isEmpty(); }));
  ASSERT_TRUE(overlay->drillLabel()->isVisibleTo(overlay));
  EXPECT_EQ(overlay->drillLabel()->text(),
            u"M as N: 12 % before, 33 % in this drill (more often)\n"
            u"5 dropped: 10 % before, 0 % in this drill (rarer)"_s);
  EXPECT_EQ(overlay->subtitleText(), u"CQ WPX · drill · advanced"_s);
  // The whole card stays in the window.
  EXPECT_LE(overlay->card()->geometry().bottom(), overlay->height());
  ReviewFixture::screenshot(window, u"review_overlay_drill.png"_s);

  // A drill with nothing to drill says it ran as a normal run; a run says nothing of drills.
  show(drillReview(f, u"drill-b"_s, 0, DrillPlan({}, {}, TrainingDifficulty::Standard)));
  ASSERT_TRUE(f.settle([&] { return !cubit.state().drillOutcomes.isEmpty(); }));
  EXPECT_EQ(overlay->drillLabel()->text(),
            u"No mistakes to drill yet: this session ran as a normal run."_s);
  EXPECT_TRUE(overlay->drillLabel()->isVisibleTo(overlay));
  f.log(u"run-d"_s, 10, u"JN1AC"_s, u"JM1AC"_s, u"001"_s, u"001"_s);
  show(ReviewFixture::review(u"run-d"_s, 1, 0));
  EXPECT_FALSE(overlay->drillLabel()->isVisibleTo(overlay));
}

TEST_F(TrainingReviewOverlayTest, ExportsTheSessionLogThroughTheSaveDialog) {
  f.log(u"run-h"_s, 12, u"K2XY"_s, u"K2XX"_s, u"015"_s, u"015"_s);
  f.log(u"run-h"_s, 90, u"W9XYZ"_s, u"W9XYZ"_s, u"3"_s, u"3"_s);
  f.log(u"other-run"_s, 5, u"N2QQ"_s, u"N2QQ"_s, u"1"_s, u"1"_s);
  show(ReviewFixture::review(u"run-h"_s, 2, 1));
  ReviewFixture::screenshot(window, u"review_overlay.png"_s);

  f.answer = f.pathIn(u"wpx.log"_s);
  // One entry a format, Cabrillo first.
  ASSERT_EQ(ReviewFixture::entriesOf(*overlay->exportMenu()), ReviewFixture::exportMenuLabels());
  overlay->exportMenu()->actions()[0]->trigger();
  ASSERT_TRUE(f.settle([&] { return !f.results.isEmpty(); }));
  ASSERT_EQ(f.asked.size(), 1);
  EXPECT_EQ(f.asked[0].parent.data(), overlay);
  EXPECT_EQ(f.asked[0].caption, u"Export Cabrillo log"_s);
  EXPECT_EQ(f.asked[0].filter, u"Cabrillo log (*.log *.cbr)"_s);
  EXPECT_TRUE(f.asked[0].suggestedPath.endsWith(u"/W1AW-CQ-WPX-SSB-20240501-1200.log"_s))
      << f.asked[0].suggestedPath.toStdString();
  EXPECT_EQ(f.results[0].status, LogExportResult::Status::Saved);
  const QString text = ReviewFixture::read(*f.answer);
  EXPECT_TRUE(text.startsWith(u"START-OF-LOG: 3.0\r\n"_s));
  // The run's two contacts as logged, with the serial numbers sent; not the other run's.
  EXPECT_TRUE(text.contains(
      u"QSO: 14200 PH 2024-05-01 1200 W1AW           59 001    K2XY           59 015\r\n"_s))
      << text.toStdString();
  EXPECT_TRUE(text.contains(
      u"QSO: 14200 PH 2024-05-01 1201 W1AW           59 002    W9XYZ          59 3\r\n"_s));
  EXPECT_EQ(text.count(u"QSO: "_s), 2);
  EXPECT_TRUE(text.endsWith(u"END-OF-LOG:\r\n"_s));
  ASSERT_NE(SnackBar::current(window), nullptr);
  EXPECT_TRUE(SnackBar::current(window)->text().startsWith(u"Cabrillo log saved to "_s));

  // Cancelling the dialog writes nothing and says nothing.
  f.answer = std::nullopt;
  overlay->exportMenu()->actions()[1]->trigger();
  ASSERT_TRUE(f.settle([&] { return f.results.size() == 2; }));
  EXPECT_EQ(f.results[1].status, LogExportResult::Status::Cancelled);
  EXPECT_EQ(f.results[1].message, QString());

  // A file that cannot be written is reported, not taken for saved.
  f.answer = f.pathIn(u"no-such-folder/log.adi"_s);
  overlay->exportMenu()->actions()[1]->trigger();
  ASSERT_TRUE(f.settle([&] { return f.results.size() == 3; }));
  EXPECT_EQ(f.results[2].status, LogExportResult::Status::Failed);
  EXPECT_TRUE(f.results[2].message.startsWith(u"Could not save the log to "_s));
}

TEST_F(TrainingReviewOverlayTest, ASessionWithoutContactsHasNoLogToExportAndAsksForNoFile) {
  show(ReviewFixture::review(u"run-empty"_s, 0, 0));
  f.answer = f.pathIn(u"empty.adi"_s);
  overlay->exportMenu()->actions()[1]->trigger();
  ASSERT_TRUE(f.settle([&] { return !f.results.isEmpty(); }));
  EXPECT_EQ(f.results[0].status, LogExportResult::Status::NothingToExport);
  EXPECT_TRUE(f.asked.isEmpty());
  EXPECT_FALSE(QFile::exists(*f.answer));
  ASSERT_NE(SnackBar::current(window), nullptr);
  EXPECT_EQ(SnackBar::current(window)->text(), u"This session has no logged contacts to export."_s);
}

TEST_F(TrainingReviewOverlayTest, ShowsTheReviewTheSessionOwnerPublishesWhenASessionStops) {
  f.s.callsigns.callsigns() = {u"K1ABC"_s, u"W9XYZ"_s, u"N2QQ"_s};
  f.s.settings.setContestDuration(10);
  waitOrThrow(f.manager.startContest());
  ASSERT_TRUE(f.manager.isContestRunning());
  const QString runId = f.manager.contestRunId();
  f.manager.stopContest();
  ASSERT_TRUE(f.settle([&] { return overlay->isVisible(); }));
  ASSERT_TRUE(cubit.state().review.has_value());
  EXPECT_EQ(cubit.state().review->metadata().runId(), runId);
  EXPECT_EQ(shownStatistics(*overlay).value(0), (std::pair{u"QSOs"_s, u"0"_s}));
  // The review was stored in the history too.
  EXPECT_EQ(sessionHistory(f.s.settings).value(0).metadata().runId(), runId);
  f.s.player.stopPlay();
  SessionServices::quiesce();
}

}  // namespace
}  // namespace voxpile
