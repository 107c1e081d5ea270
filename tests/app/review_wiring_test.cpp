// The review overlay and the past sessions dialog inside the real program: a session that ends
// shows its review over the training screen, and the dialog lists it for a replay.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "app/main_app.h"
#include "app_test_support.h"
#include "contest_run/contest_manager.h"
#include "logging/boot_trace.h"
#include "support/wait.h"
#include "ui/frame/home_page.h"
#include "ui/frame/main_page.h"
#include "ui/review/past_sessions_dialog.h"
#include "ui/review/progress_dialog.h"
#include "ui/review/training_review_overlay.h"
#include "ui/settings/main_settings.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using apptest::RootFixture;
using apptest::spinUntil;

// Protected inheritance hands the test body the root fixture's members, such as `options()` and
// `window`, without making them public.
class ReviewWiringTest : public ::testing::Test, protected RootFixture {
 protected:
  // The boot trace is one instance for the whole process, so it is reset before and after each
  // test; otherwise state from one start of the program would carry over into the next.
  void SetUp() override { BootTrace::instance().resetForTesting(); }
  void TearDown() override { BootTrace::instance().resetForTesting(); }
};

TEST_F(ReviewWiringTest, ASessionThatEndsIsReviewedAndListedForReplay) {
  MainApp app(options());
  app.start();
  window.show();
  ASSERT_TRUE(waitForOutcome(app));
  ASSERT_TRUE(std::holds_alternative<StartupReady>(app.cubit().state()));
  HomePage& home = *app.frame().homePage();
  TrainingReviewOverlay* overlay = home.reviewOverlay();
  ASSERT_NE(overlay, nullptr);
  // The overlay exists from the start but hidden, so its becoming visible further down can only
  // come from the session that ran in between.
  EXPECT_FALSE(overlay->isVisible());

  ASSERT_NE(app.session(), nullptr);
  TrainingServices& session = *app.session();
  ContestManager& manager = *session.contestManager;
  session.appSettings->setStationCallsign(u"W1AW"_s);
  session.appSettings->setContestDuration(30);
  waitOrThrow(manager.startContest());
  ASSERT_TRUE(manager.isContestRunning());
  // Read while the contest is still running; the same id must come back in the dialog's row and,
  // after `replay(0)`, in the settings as the pending replay.
  const QString runId = manager.contestRunId();
  manager.stopContest();
  // The review need not be up when `stopContest()` returns, so the test spins until it shows.
  ASSERT_TRUE(spinUntil([&] { return overlay->isVisible(); }));
  // Over the whole training screen.
  EXPECT_EQ(overlay->geometry(), home.mainPage()->rect());
  // Saves a picture only when the variable names a folder; no expectation depends on it.
  if (const QString folder = qEnvironmentVariable("VOXPILE_SCREENSHOT_DIR"); !folder.isEmpty()) {
    window.grab().save(folder + u"/program_review.png"_s);
  }
  QTest::mouseClick(overlay->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(overlay->isVisible());

  PastSessionsDialog* dialog = home.openPastSessions();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // An ASSERT, because `rows()[0]` and `replay(0)` below need that row to exist.
  ASSERT_EQ(dialog->rows().size(), 1);
  EXPECT_EQ(dialog->rows()[0]->review().metadata().runId(), runId);
  dialog->replay(0);
  EXPECT_EQ(session.appSettings->pendingReplayRunId(), runId);
  const QPointer<PastSessionsDialog> guarded(dialog);
  EXPECT_TRUE(guarded.isNull() || !guarded->isVisible());

  // "Progress" in the settings column opens the view on the whole history: the one session.
  auto* progressButton = home.mainSettings()->findChild<QPushButton*>(u"progressButton"_s);
  ASSERT_NE(progressButton, nullptr);
  EXPECT_EQ(progressButton->text(), u"Progress"_s);
  QTest::mouseClick(progressButton, Qt::LeftButton);
  auto* progress = home.findChild<ProgressDialog*>();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->isVisible());
  // Waits only for Loading to end, whichever page follows; the next check then requires it to be
  // History.
  ASSERT_TRUE(spinUntil([&] { return progress->page() != ProgressDialog::Page::Loading; }));
  EXPECT_EQ(progress->page(), ProgressDialog::Page::History);
  EXPECT_EQ(progress->points(ProgressDialog::Plot::QsosPerHour).size(), 1);
  progress->close();
}

}  // namespace
}  // namespace voxpile
