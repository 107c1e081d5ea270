/*
 * Checks the main page's geometry at 1280 by 720, then where a snack bar lands and how the key
 * tips overlay opens and closes. Each page test sets up the theme, shows a page of fixed size and
 * runs the event loop before it measures, since the layout has to settle first. Expected positions
 * are worked out from the page's size, its margins and its gaps. The last test needs no page: it
 * loads the font, then examines the theme's fonts, palette and style sheet.
 */
#include "ui/frame/main_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/manual_scheduler.h"
#include "ui/training/key_tips.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/themed_application.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

// The page must be an ancestor of the widget, as mapTo() walks up the parents. Mapping makes areas
// with different parents comparable.
QRect inPage(const MainPage& page, QWidget* widget) {
  return QRect(widget->mapTo(&page, QPoint(0, 0)), widget->size());
}

TEST(MainPageTest, AreasKeepTheirSizesAndGapsAt1280By720) {
  // Declared before the page so that it is destroyed after it.
  const ThemedApplication themed;
  MainPage page;
  page.resize(1280, 720);
  page.show();
  QApplication::processEvents();

  const QRect log = inPage(page, page.area(MainPageArea::QsoLog));
  const QRect settings = inPage(page, page.area(MainPageArea::Settings));
  const QRect entry = inPage(page, page.area(MainPageArea::QsoOperation));
  const QRect speed = inPage(page, page.area(MainPageArea::QsoSpeed));
  const QRect score = inPage(page, page.area(MainPageArea::TimeAndScore));

  // 16 from the left, top and right edges, 12 from the bottom.
  EXPECT_EQ(log.left(), 16);
  EXPECT_EQ(log.top(), 16);
  // right() is left + width - 1, hence the extra 1 here and in the gaps: the last column is 1263.
  EXPECT_EQ(settings.right(), 1280 - 16 - 1);
  EXPECT_EQ(score.bottom(), 720 - 12 - 1);
  // Widths of the fixed columns and the 18-point gaps between them.
  EXPECT_EQ(settings.width(), 370);
  EXPECT_EQ(speed.width(), 240);
  EXPECT_EQ(score.width(), 370);
  EXPECT_EQ(settings.left() - log.right() - 1, 18);
  EXPECT_EQ(speed.left() - entry.right() - 1, 18);
  EXPECT_EQ(score.left() - speed.right() - 1, 18);
  // The bottom panel is 200 high, 12 below the top panel, which takes the rest.
  EXPECT_EQ(entry.height(), 200);
  EXPECT_EQ(entry.top() - log.bottom() - 1, 12);
  // That leaves 480: the log runs from 16 to 495 and the operation panel from 508 to 707.
  EXPECT_EQ(log.height(), 720 - 16 - 12 - 200 - 12);
}

TEST(MainPageTest, NewsShowsOverTheLogNeverOverTheKeysRunOrTheSettings) {
  const ThemedApplication themed;
  // The test does not advance this scheduler, so a timed close cannot come due while the bar is
  // measured.
  ManualScheduler scheduler;
  MainPage page;
  page.resize(1280, 720);
  page.show();
  QApplication::processEvents();
  SnackBar* bar = SnackBar::show(page, u"CQ WPX log saved to /home/op/Documents/a-long-name.log"_s,
                                 scheduler);
  const QRect shown = bar->geometry();
  const QRect log = inPage(page, page.area(MainPageArea::QsoLog));
  EXPECT_TRUE(log.contains(shown)) << shown.x() << "," << shown.y();
  // center() gives whole pixels, so bar and log may differ by one though both are centred.
  EXPECT_NEAR(shown.center().x(), log.center().x(), 1);
  EXPECT_EQ(shown.bottom(), log.bottom() - SnackBar::kBottomMargin);
  for (const MainPageArea other : {MainPageArea::Settings, MainPageArea::QsoOperation,
                                   MainPageArea::QsoSpeed, MainPageArea::TimeAndScore}) {
    EXPECT_FALSE(shown.intersects(inPage(page, page.area(other)))) << int(other);
  }
  // It keeps its place when the window changes size.
  page.resize(1000, 640);
  QApplication::processEvents();
  EXPECT_TRUE(inPage(page, page.area(MainPageArea::QsoLog)).contains(bar->geometry()));
}

TEST(MainPageTest, KeyTipsListTheKeysOverAScrimThatTakesEveryClickUntilClose) {
  const ThemedApplication themed;
  MainPage page;
  page.resize(1280, 720);
  page.show();
  QApplication::processEvents();
  EXPECT_EQ(page.keyTips(), nullptr);

  page.cubit().showKeyTips();
  KeyTips* tips = page.keyTips();
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->geometry(), page.rect());
  EXPECT_EQ(tips->panel()->size(), QSize(480, 320));
  EXPECT_EQ(tips->panel()->accessibleName(), u"Keyboard reference dialog"_s);
  // An exact match is possible as the sizes are even: the panel spans 400 to 879 and 200 to 519,
  // so both centres come to (639, 359).
  EXPECT_EQ(inPage(page, tips->panel()).center(), page.rect().center());
  QStringList texts;
  for (QLabel* label : tips->panel()->findChildren<QLabel*>()) texts.append(label->text());
  for (const QString& expected :
       {u"Tab"_s, u"Shift"_s, u"+"_s, u"Space"_s, u";"_s, u"Enter"_s,
        u"move cursor to next input"_s, u"move cursor to previous input"_s,
        u"toggle between CALL and Exchange"_s, u"send his call and exchange (F2 + F5)"_s,
        u"submit your record"_s, u"Ctrl"_s, u"R"_s,
        u"start or stop the session (RUN / STOP)"_s}) {
    // contains() on a list compares whole entries, so each expected text needs a label of its own.
    EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
  }

  // A click on the scrim (beside the panel) changes nothing.
  QTest::mouseClick(tips, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(page.cubit().state());
  EXPECT_EQ(page.keyTips(), tips);

  tips->closeButton()->click();
  EXPECT_FALSE(page.cubit().state());
  EXPECT_EQ(page.keyTips(), nullptr);
}

TEST(ThemeTest, IosevkaLoadsFromTheAssetsAndTheStyleSheetUsesOnlyNamedColours) {
  EXPECT_EQ(theme::loadFonts(), u"Iosevka"_s);
  // QFontInfo reports the font really matched, so a substitute would show here. This relies on
  // loadFonts() above.
  EXPECT_EQ(QFontInfo(theme::monospaceFont(14)).family(), u"Iosevka"_s);

  const QString sheet = theme::styleSheet();
  EXPECT_FALSE(sheet.contains(u'@')) << "an unresolved colour or text style";
  EXPECT_TRUE(sheet.contains(u"#435E91"_s));  // primary
  EXPECT_EQ(theme::palette().color(QPalette::Window), QColor(0xF9, 0xF9, 0xFF));
  EXPECT_EQ(theme::font(theme::TextStyle::HeadlineSmall).pixelSize(), 24);
  EXPECT_EQ(theme::font(theme::TextStyle::TitleMedium).weight(), QFont::Medium);
}

}  // namespace
}  // namespace voxpile
