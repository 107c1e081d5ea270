// The progress view on a fixed history: one point per session in each plot, the filters, the heat
// map's counts and the words beside it, the empty history, and loading off the event loop.
#include "ui/review/progress_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QChartView>
#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include "contest_type/bundled_dxcc.h"
#include "support/wait.h"
#include "ui/review/confusion_heat_map.h"
#include "ui/widgets/themed_application.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;
using ::testing::ElementsAre;
using Plot = ProgressDialog::Plot;

// The tests give `ProgressDialog` a loader coroutine in place of a database and read back what it
// shows: points, captions, heat map cells and notes. `session` and `copy` build the rows,
// `fixedHistory` combines them into one history, and `open` returns a dialog that has finished
// loading it. The expected numbers all follow from those four sessions and five copies, so a
// change to the history moves the results of several tests. The heat map's limit is tested on the
// widget alone, and the failure test holds its loader back to see the loading page.
constexpr qint64 kDay = 86'400'000;
constexpr qint64 kStart = 1714564800000;  // 2024-05-01 12:00 UTC

// Fills the row by position, so the values must keep the order of the struct's fields. The score
// is three times the contacts and the callsign accuracy serves for the exchange too. Each session
// lasts 1,800,000 ms, half an hour, so 40 contacts go with a rate of 80.
SessionSummaryTableData session(const QString& runId, int day, const QString& contest,
                                const QString& difficulty, qint64 qsos, double rate,
                                std::optional<double> callsigns) {
  return {runId, contest,  u"run"_s, difficulty, kStart + day * kDay, 1'800'000,
          qsos,  qsos * 3, rate,     rate * 3,   callsigns,           callsigns};
}

// Takes what was sent first and what was typed second. With no typed exchange given, the sent one
// is used and the exchange counts as right. The test is for null, not empty, so an empty but
// non-null string would stand for an exchange left blank.
LoggedCopyRow copy(const QString& sent, const QString& typed, const QString& difficulty,
                   const QString& sentExchange = u"14"_s, const QString& typedExchange = {}) {
  LoggedCopyRow row;
  row.qso.callsignCorrect = sent;
  row.qso.callsign = typed;
  row.qso.exchangeCorrect = sentExchange;
  row.qso.exchange = typedExchange.isNull() ? sentExchange : typedExchange;
  row.difficultyId = difficulty;
  return row;
}

class ProgressDialogTest : public BundledDxccTest {
 protected:
  ProgressHistory fixedHistory() {
    ProgressHistory history;
    // In time order; the third had no contacts, so it has no accuracy.
    history.sessions = {
        session(u"a"_s, 0, u"CQ-WPX"_s, u"standard"_s, 40, 80.0, 0.9),
        session(u"b"_s, 1, u"CQ-WW-SSB"_s, u"advanced"_s, 20, 40.0, 0.5),
        session(u"c"_s, 2, u"CQ-WPX"_s, u"standard"_s, 0, 0.0, std::nullopt),
        session(u"d"_s, 3, u"CQ-WPX"_s, u"advanced"_s, 50, 100.0, 1.0),
    };
    // The DXCC table is needed to place each callsign with an accent: the JA call counts as
    // Japanese, the DL calls with the US and others. The null difficulty of the last copy is what
    // the filter offers as "Not recorded".
    history.copies = CopyHistory::fromLoggedCopies(
        {
            copy(u"DL1MN"_s, u"DL1NN"_s, u"standard"_s),                 // M as N (US accent)
            copy(u"DL2MM"_s, u"DL2NM"_s, u"standard"_s),                 // M as N
            copy(u"JA1MN"_s, u"JA1NN"_s, u"advanced"_s),                 // M as N (JP accent)
            copy(u"W1AW"_s, u"W1W"_s, u"advanced"_s, u"25"_s, u"52"_s),  // A dropped, 2/5 swapped
            copy(u"K5ABC"_s, u"K5ABC"_s, QString()),                     // an older session's
        },
        dxcc());
    return history;
  }

  // The loader holds its own copy of the history, since it lives on in the dialog after this
  // function's parameter is gone.
  std::unique_ptr<ProgressDialog> open(ProgressHistory history) {
    auto dialog = std::make_unique<ProgressDialog>(
        [history]() -> QCoro::Task<ProgressHistory> { co_return history; });
    dialog->show();
    // The load may be over by the time `show` returns. Its signal would then have passed, and
    // waiting for it would run into the 5 second limit.
    if (dialog->page() == ProgressDialog::Page::Loading) {
      QSignalSpy finished(dialog.get(), &ProgressDialog::loadFinished);
      EXPECT_TRUE(finished.wait(5000));
    }
    return dialog;
  }

  // Setting the index in code does not emit `activated`, which Qt keeps for a choice made by the
  // user, so the signal is emitted by hand. A text that is not in the box fails the test but
  // returns only from this helper.
  static void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

  static QList<double> values(const ProgressDialog& dialog, Plot plot) {
    QList<double> ys;
    for (const QPointF& point : dialog.points(plot)) ys.append(point.y());
    return ys;
  }

  ThemedApplication themed;
};

TEST_F(ProgressDialogTest, EachPlotHasOnePointPerSessionInTimeOrder) {
  const auto dialog = open(fixedHistory());
  ASSERT_EQ(dialog->page(), ProgressDialog::Page::History);
  EXPECT_EQ(dialog->windowTitle(), u"Progress"_s);
  // The session without contacts still has a rate, 0, and keeps its point here, unlike in the
  // accuracy plots.
  EXPECT_THAT(values(*dialog, Plot::QsosPerHour), ElementsAre(80.0, 40.0, 0.0, 100.0));
  EXPECT_THAT(values(*dialog, Plot::ScorePerHour), ElementsAre(240.0, 120.0, 0.0, 300.0));
  // The session without contacts has no accuracy to plot.
  const QList<QPointF> accuracy = dialog->points(Plot::CallsignAccuracy);
  // The x value is the session's number in time, counted from 1, and accuracy is in percent, so
  // 0.9 becomes 90. The third session leaves a gap at 3 and the last one stays at 4.
  EXPECT_THAT(accuracy, ElementsAre(QPointF(1, 90), QPointF(2, 50), QPointF(4, 100)));
  EXPECT_EQ(dialog->points(Plot::ExchangeAccuracy).size(), 3);
  EXPECT_EQ(dialog->sessionsCaption(), u"4 sessions, 1 May 2024 to 4 May 2024"_s);
  // Every plot names its axes.
  for (Plot plot : {Plot::ScorePerHour, Plot::QsosPerHour, Plot::CallsignAccuracy}) {
    const QList<QAbstractAxis*> axes = dialog->plot(plot)->chart()->axes();
    ASSERT_EQ(axes.size(), 2);
    EXPECT_FALSE(axes[0]->titleText().isEmpty());
    EXPECT_FALSE(axes[1]->titleText().isEmpty());
  }
  themed.keepPicture(*dialog, u"progress_sessions"_s);

  // Pointing at a session's point says which session it was.
  auto* dots = qobject_cast<QScatterSeries*>(dialog->plot(Plot::QsosPerHour)->chart()->series()[1]);
  ASSERT_NE(dots, nullptr);
  // Emitting the signal stands in for a real mouse move. The point (2, 40) is the second session,
  // with 20 contacts in half an hour.
  emit dots->hovered(QPointF(2, 40), true);
  EXPECT_EQ(QToolTip::text(),
            u"Session 2, 2 May 2024\nCQ WW · Advanced · 20 QSOs\n40.0 QSOs per hour"_s);
}

TEST_F(ProgressDialogTest, ContestAndDifficultyFiltersKeepOnlyTheirSessions) {
  const auto dialog = open(fixedHistory());
  // The menus offer what the history holds.
  QStringList contests;
  for (int i = 0; i < dialog->contestFilter()->count(); ++i) {
    contests.append(dialog->contestFilter()->itemText(i));
  }
  EXPECT_THAT(contests, ElementsAre(u"All contests"_s, u"CQ WPX"_s, u"CQ WW"_s));

  choose(dialog->contestFilter(), u"CQ WPX"_s);
  EXPECT_THAT(values(*dialog, Plot::QsosPerHour), ElementsAre(80.0, 0.0, 100.0));
  // The two filters apply together: of the three CQ WPX sessions only the last is advanced.
  choose(dialog->difficultyFilter(), u"Advanced"_s);
  EXPECT_THAT(values(*dialog, Plot::QsosPerHour), ElementsAre(100.0));
  EXPECT_EQ(dialog->sessionsCaption(), u"1 session, on 4 May 2024"_s);
  choose(dialog->contestFilter(), u"CQ WW"_s);
  // The only CQ WW session is advanced, so this pair matches nothing. The history itself is not
  // empty, so the dialog words it as a matter of the filters and hides the plots.
  choose(dialog->difficultyFilter(), u"Standard"_s);
  EXPECT_EQ(dialog->sessionsCaption(), u"No sessions match these filters."_s);
  EXPECT_FALSE(dialog->plot(Plot::QsosPerHour)->isVisible());
  choose(dialog->contestFilter(), u"All contests"_s);
  choose(dialog->difficultyFilter(), u"All difficulties"_s);
  EXPECT_EQ(dialog->points(Plot::QsosPerHour).size(), 4);
}

TEST_F(ProgressDialogTest, TheHeatMapCountsWhatWasMisheardWithItsRateAndSaysItInWords) {
  const auto dialog = open(fixedHistory());
  dialog->tabs()->setCurrentIndex(1);
  // This refers to the live widget, so the same `map` shows the new cells after each change of
  // button or filter.
  const ConfusionHeatMap& map = *dialog->heatMap();
  // M sent 4 times (DL1MN, DL2MM twice, JA1MN), copied as N 3 times.
  EXPECT_EQ(map.cell(u'M', u'N'), (HeatMapCell{u'M', u'N', 3, 0.75}));
  // A sent 3 times (JA1MN, W1AW, K5ABC), dropped once.
  EXPECT_EQ(map.cell(u'A', QChar()), (HeatMapCell{u'A', QChar(), 1, 1.0 / 3.0}));
  EXPECT_TRUE(map.hasDroppedColumn());
  EXPECT_FALSE(map.hasAddedRow());
  EXPECT_EQ(map.cells().size(), 2);
  EXPECT_THAT(dialog->mostFrequentTexts(),
              ElementsAre(u"You copied M as N 3 times"_s, u"You dropped A once"_s));
  // W1AW has both its callsign and its exchange wrong but counts as one contact, which makes 4 of
  // 5.
  EXPECT_EQ(dialog->errorRateText(),
            u"80.0% of contacts with the callsign or the exchange wrong (4 of 5)"_s);
  themed.keepPicture(*dialog, u"progress_confusions"_s);

  // The exchange numbers: 25 copied as 52.
  QTest::mouseClick(dialog->exchangeNumbersButton(), Qt::LeftButton);
  // The other four exchanges are 14, so 2 and 5 were each sent once and each misheard that once, a
  // rate of 1.
  EXPECT_EQ(map.cell(u'2', u'5'), (HeatMapCell{u'2', u'5', 1, 1.0}));
  EXPECT_EQ(map.cell(u'5', u'2'), (HeatMapCell{u'5', u'2', 1, 1.0}));
  EXPECT_EQ(map.cell(u'M', u'N'), std::nullopt);
  QTest::mouseClick(dialog->callsignsButton(), Qt::LeftButton);
  EXPECT_EQ(map.cell(u'M', u'N')->count, 3);
}

TEST_F(ProgressDialogTest, AccentAndDifficultyNarrowTheHeatMap) {
  const auto dialog = open(fixedHistory());
  const ConfusionHeatMap& map = *dialog->heatMap();
  choose(dialog->accentFilter(), u"Japanese"_s);
  // Only JA1MN is left, where M was sent once and copied as N. The rate is taken over the
  // selection, so it is 1 here and not the 0.75 of the whole history.
  EXPECT_EQ(map.cell(u'M', u'N'), (HeatMapCell{u'M', u'N', 1, 1.0}));
  EXPECT_EQ(dialog->errorRateText(),
            u"100.0% of contacts with the callsign or the exchange wrong (1 of 1)"_s);
  // The accent is reset first, because there is no Japanese copy at standard difficulty and the
  // map would be empty.
  choose(dialog->accentFilter(), u"All accents"_s);
  choose(dialog->copyDifficultyFilter(), u"Standard"_s);
  EXPECT_EQ(map.cell(u'M', u'N')->count, 2);
  // Neither DL1MN nor DL2MM contains an A, so the drop seen in W1AW has no cell here.
  EXPECT_EQ(map.cell(u'A', QChar()), std::nullopt);
  // Both at once: the US-accented advanced copy is W1AW alone.
  choose(dialog->accentFilter(), u"US and others"_s);
  choose(dialog->copyDifficultyFilter(), u"Advanced"_s);
  EXPECT_EQ(map.cells(), QList<HeatMapCell>{(HeatMapCell{u'A', QChar(), 1, 1.0})});
  // Contacts of sessions from before difficulties were recorded are still there to choose.
  choose(dialog->accentFilter(), u"All accents"_s);
  choose(dialog->copyDifficultyFilter(), u"Not recorded"_s);
  EXPECT_TRUE(map.cells().isEmpty());
  EXPECT_EQ(dialog->heatMapNote(),
            u"Nothing misheard: the one copy in this selection was right."_s);
  EXPECT_THAT(dialog->mostFrequentTexts(), ElementsAre(u"Nothing yet."_s));
}

TEST(ConfusionHeatMapTest, KeepsTheCharactersOfTheCommonestConfusionsWhenThereAreTooMany) {
  // Six confusions of twelve characters, the commonest first: only five fit.
  ConfusionCounts counts;
  const struct {
    const char16_t* sent;
    const char16_t* typed;
    int times;
  } copies[] = {{u"A", u"B", 8}, {u"C", u"D", 7}, {u"E", u"F", 6},
                {u"G", u"H", 5}, {u"J", u"K", 4}, {u"L", u"P", 3}};
  // No two pairs share a character, so each confusion kept takes up two places: the first five
  // need ten, and the sixth would need two more.
  for (const auto& c : copies) {
    for (int i = 0; i < c.times; ++i) counts.add(QStringView(c.sent), QStringView(c.typed));
  }
  ConfusionHeatMap map;
  map.setCounts(counts);
  EXPECT_EQ(map.characters().size(), ConfusionHeatMap::kMaxCharacters);
  EXPECT_EQ(map.cells().size(), 5);
  EXPECT_EQ(map.cell(u'A', u'B')->count, 8);
  EXPECT_EQ(map.cell(u'J', u'K')->count, 4);
  EXPECT_EQ(map.cell(u'L', u'P'), std::nullopt);
  // The rarest pair loses its place on the axes as well as its cell.
  EXPECT_FALSE(map.characters().contains(u'L'));
}

TEST_F(ProgressDialogTest, AnEmptyHistorySaysSoInsteadOfEmptyPlots) {
  const auto dialog = open(ProgressHistory{});
  EXPECT_EQ(dialog->page(), ProgressDialog::Page::Empty);
  EXPECT_TRUE(dialog->statusText().startsWith(u"No sessions yet"_s));
  EXPECT_FALSE(dialog->tabs()->isVisible());
}

TEST_F(ProgressDialogTest, ShowsProgressWhileLoadingAndAFailureInWords) {
  // The loader waits on this promise, so loading cannot end before `finish` is called and the
  // loading page can be checked without a race.
  QPromise<void> gate;
  gate.start();
  QFuture<void> opened = gate.future();
  ProgressDialog dialog([opened]() -> QCoro::Task<ProgressHistory> {
    // Copies of a `QFuture` share one state, so awaiting the copy still ends when the promise
    // finishes. The exception comes after the wait and so reaches the dialog from a resumed
    // coroutine.
    co_await QFuture<void>(opened);
    throw DatabaseError(u"disk I/O error"_s);
  });
  dialog.show();
  EXPECT_EQ(dialog.page(), ProgressDialog::Page::Loading);
  EXPECT_EQ(dialog.statusText(), u"Loading your history…"_s);
  // The spy has to be in place before the gate opens, or the signal could pass unseen.
  QSignalSpy finished(&dialog, &ProgressDialog::loadFinished);
  gate.finish();
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(dialog.page(), ProgressDialog::Page::Failed);
  EXPECT_EQ(dialog.statusText(), u"Your history could not be read: disk I/O error"_s);
}

}  // namespace
}  // namespace voxpile
