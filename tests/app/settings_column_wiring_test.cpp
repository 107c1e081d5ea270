// The settings column in the running application: it sits in the training screen's settings
// area and its diagnostics buttons hand over the real summary and archive, with the window's
// toasts.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "app/main_app.h"
#include "app_test_support.h"
#include "support/wait.h"
#include "ui/settings/diagnostics_setting.h"
#include "ui/frame/home_page.h"
#include "ui/frame/main_page.h"
#include "ui/settings/main_settings.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using apptest::RootFixture;
using apptest::spinUntil;

// Needs no reset of the boot trace, as nothing here looks at the numbers of the boot steps.
class SettingsColumnWiringTest : public ::testing::Test, protected RootFixture {};

TEST_F(SettingsColumnWiringTest, TheColumnSitsInTheScreenAndHandsOverDiagnostics) {
  const QString logDir = dir.path() + u"/log"_s;
  QDir().mkpath(logDir);
  QFile latest(logDir + u"/latest.log"_s);
  ASSERT_TRUE(latest.open(QIODevice::WriteOnly));
  // Gives the diagnostics a log file to work with, since this test does not bootstrap the logging.
  latest.write("# app=voxpile version=0.1.0+0\nfirst line\n");
  latest.close();
  MainAppOptions o = options();
  // Points the app at the folder prepared above.
  o.logSession = LogSession{{logDir, 0}, {u"app=voxpile version=0.1.0+0"_s}};
  MainApp app(std::move(o));
  app.start();
  window.show();
  ASSERT_TRUE(waitForOutcome(app));
  HomePage* home = app.frame().homePage();
  // Also catches a failed start-up, which leaves the frame without a home page.
  ASSERT_NE(home, nullptr);
  MainSettings* column = home->mainSettings();
  ASSERT_NE(column, nullptr);
  EXPECT_TRUE(home->mainPage()->area(MainPageArea::Settings)->isAncestorOf(column));
  // Being inside the area is not enough: the column becomes visible once the training screen is
  // the page shown.
  ASSERT_TRUE(spinUntil([column] { return column->isVisible(); }));

  DiagnosticsSetting& diagnostics = column->diagnosticsSetting();
  // Cleared so that the wait below cannot be satisfied by text left from before.
  QGuiApplication::clipboard()->clear();
  diagnostics.copyButton().click();
  ASSERT_TRUE(spinUntil([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"Voxpile diagnostic summary\n"_s));
  // The toast is awaited separately, because it may come after the clipboard has been filled.
  ASSERT_TRUE(spinUntil([&app] { return !app.frame().toasts().toasts().isEmpty(); }));
  EXPECT_EQ(app.frame().toasts().toasts().last()->title(), u"Diagnostics copied"_s);

  const QString target = dir.path() + u"/export.zip"_s;
  // Set ahead of the click, as the export takes its target path from here.
  saveAnswer = target;
  diagnostics.exportButton().click();
  // The path on the clipboard marks the end of the export, so the file can be checked right after
  // it.
  ASSERT_TRUE(spinUntil([&] { return QGuiApplication::clipboard()->text() == target; }));
  EXPECT_TRUE(QFile::exists(target));
  // The scheduler has not been advanced, so the toast from the copy may still be up; the newest
  // one is last.
  EXPECT_EQ(app.frame().toasts().toasts().last()->title(), u"Exported to "_s + target);
}

}  // namespace
}  // namespace voxpile
