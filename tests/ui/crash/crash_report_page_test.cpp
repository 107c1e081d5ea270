/*
 * Checks the crash page's buttons and layout. Clicks run through the actions handed to the page,
 * and Calls records them in one log, so both their number and their order can be compared.
 * Exporting and copying can be repeated, whereas sending or closing ends the page. The layout
 * tests show the page and process events before they measure anything.
 */
#include "ui/crash/crash_report_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/widgets/themed_application.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

// isVisibleTo tells whether a button would appear if the page were shown, so this also works on a
// page that never is. The order is that of the page's child objects, not of positions on screen.
QStringList visibleButtons(const CrashReportPage& page) {
  QStringList texts;
  for (QPushButton* button : page.findChildren<QPushButton*>()) {
    if (button->isVisibleTo(&page)) texts.append(button->text());
  }
  return texts;
}

// The page in the program's look.
class CrashReportPageTest : public ::testing::Test {
 protected:
  // As a fixture member it is built before the test body runs and outlives the pages created
  // there.
  const ThemedApplication themed;
};

// The actions hold a pointer to this object, so it must stay in place and outlive the page. Each
// test therefore declares it before the page.
struct Calls {
  QStringList log;
  CrashReportActions actions() {
    return {[this] { log.append(u"send"_s); }, [this] { log.append(u"close"_s); },
            [this](QWidget*) { log.append(u"export"_s); },
            [this](QWidget*) { log.append(u"copy"_s); }};
  }
};

TEST_F(CrashReportPageTest, TheFlagDecidesWhetherSendReportIsOffered) {
  Calls calls;
  CrashReportPage with(u"boom"_s, true, calls.actions());
  CrashReportPage without(u"boom"_s, false, calls.actions());
  EXPECT_EQ(visibleButtons(with),
            (QStringList{u"Send report"_s, u"Export logs"_s, u"Copy diagnostics"_s, u"Close"_s}));
  EXPECT_EQ(visibleButtons(without),
            (QStringList{u"Export logs"_s, u"Copy diagnostics"_s, u"Close"_s}));
  // The button is absent rather than hidden, so callers must check for null.
  EXPECT_EQ(without.sendButton(), nullptr);
}

TEST_F(CrashReportPageTest, DiagnosticsKeepThePageAndSendOrCloseAnswerOnceBeforeItGoes) {
  Calls calls;
  CrashReportPage page(u"boom"_s, true, calls.actions());
  int finished = 0;
  QObject::connect(&page, &CrashReportPage::finished, [&] {
    // The choice is made before the page is taken away.
    EXPECT_EQ(calls.log.last(), u"send"_s);
    ++finished;
  });
  page.exportButton()->click();
  page.copyButton()->click();
  page.copyButton()->click();
  EXPECT_EQ(finished, 0);
  // The first answer wins: the second click on Send and the click on Close add neither a log entry
  // nor another finished signal.
  page.sendButton()->click();
  page.sendButton()->click();
  page.closeButton()->click();
  EXPECT_EQ(calls.log, (QStringList{u"export"_s, u"copy"_s, u"copy"_s, u"send"_s}));
  EXPECT_EQ(finished, 1);
}

TEST_F(CrashReportPageTest, AVeryLongErrorScrollsAndTheButtonsStayReachableBelowIt) {
  Calls calls;
  QStringList lines;
  for (int i = 0; i < 300; ++i) lines.append(u"#%1 voxpile::frame%1() (libvoxpile_app.so+0x%1)"_s.arg(i));
  CrashReportPage page(lines.join(u'\n'), true, calls.actions());
  page.resize(1024, 650);
  page.show();
  // The scroll range is known only once the layout has run.
  QApplication::processEvents();
  QScrollBar* bar = page.scrollArea()->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  page.scrollArea()->ensureWidgetVisible(page.closeButton());
  QApplication::processEvents();
  // In viewport coordinates, a top at or below 0 and a bottom within the height mean that the
  // whole button can be seen.
  const QPoint top = page.closeButton()->mapTo(page.scrollArea()->viewport(), QPoint(0, 0));
  EXPECT_GE(top.y(), 0);
  EXPECT_LE(top.y() + page.closeButton()->height(), page.scrollArea()->viewport()->height());
  // The box's geometry is relative to its parent, so the button is mapped to that same parent
  // before the two are compared.
  const QPoint errorBottom = page.findChild<QFrame*>(u"crashErrorBox"_s)->geometry().bottomLeft();
  EXPECT_GT(page.closeButton()->mapTo(page.findChild<QFrame*>(u"crashErrorBox"_s)->parentWidget(),
                                      QPoint(0, 0)).y(),
            errorBottom.y());
}

TEST_F(CrashReportPageTest, ANarrowPageWrapsTheButtonsOntoMoreRows) {
  Calls calls;
  CrashReportPage page(u"boom"_s, true, calls.actions());
  page.resize(420, 650);
  page.show();
  QApplication::processEvents();
  // Close is the last button and Send the first, so a lower Close proves that the row was broken.
  EXPECT_GT(page.closeButton()->mapTo(&page, QPoint(0, 0)).y(),
            page.sendButton()->mapTo(&page, QPoint(0, 0)).y());
  ThemedApplication::keepPicture(page, u"crash-page-narrow"_s);
  page.resize(1024, 650);
  QApplication::processEvents();
  ThemedApplication::keepPicture(page, u"crash-page"_s);
}

}  // namespace
}  // namespace voxpile
