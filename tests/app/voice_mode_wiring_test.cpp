// Voice mode in the running application: the Options card's switch starts it, and a microphone
// that cannot be opened turns the switch off again with an error toast saying why.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_app.h"
#include "app_test_support.h"
#include "contest_run/contest_manager.h"
#include "contest_run/voice_mode_manager.h"
#include "settings/app_settings.h"
#include "support/scoped_env.h"
#include "ui/frame/home_page.h"
#include "ui/settings/main_settings.h"
#include "ui/settings/options_setting.h"
#include "ui/training/qso_speed_area.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/toast_host.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using apptest::RootFixture;
using apptest::spinUntil;
using testing::ScopedEnv;

class VoiceModeWiringTest : public ::testing::Test, protected RootFixture {};

// Follows the switch from click to failure. Voice mode reports ready although the input file is
// missing, so the error toast only appears once the key is pressed during a running contest.
TEST_F(VoiceModeWiringTest, AMicrophoneThatCannotOpenTurnsTheSwitchOffWithAToast) {
  QTemporaryDir nowhere;
  const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  // The temporary directory is empty, so SDL's disk driver finds no file to read as microphone
  // input. Both variables are set before the application is built.
  const ScopedEnv input("SDL_DISKAUDIOFILEIN", nowhere.filePath(u"no-microphone.raw"_s).toUtf8());
  MainApp app(options());
  app.start();
  window.show();
  ASSERT_TRUE(waitForOutcome(app));
  HomePage* home = app.frame().homePage();
  ASSERT_NE(home, nullptr);
  AppSettings& settings = *app.session()->appSettings;
  settings.setStationCallsign(u"DL2XYZ"_s);
  settings.setContestDuration(5);

  SwitchRow& row = home->mainSettings()->optionsSetting().voiceModeRow();
  EXPECT_FALSE(row.isChecked());
  QTest::mouseClick(&row, Qt::LeftButton);
  EXPECT_TRUE(row.isChecked());
  EXPECT_TRUE(settings.voiceMode());
  VoiceModeManager& voice = *home->voiceMode();
  // Waits for either outcome, so a start that fails ends the wait early instead of using up the
  // full minute; the next assertion then tells the two apart.
  ASSERT_TRUE(spinUntil([&] { return voice.isReady() || !voice.isOn(); }, 60'000));
  ASSERT_TRUE(voice.isReady());

  auto* speed = home->findChild<QsoSpeedArea*>();
  ASSERT_NE(speed, nullptr);
  QTest::mouseClick(&speed->runButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return app.session()->contestManager->isContestRunning(); }));
  // Readiness is checked again once the contest runs, because a key pressed before that would not
  // test the microphone.
  ASSERT_TRUE(spinUntil([&] { return voice.isReady(); }));

  // The right Ctrl, as the window system names it.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4, 0);
  // sendEvent delivers before it returns, so the event can live on the stack.
  QCoreApplication::sendEvent(window.windowHandle(), &press);
  ASSERT_TRUE(spinUntil([&] { return !app.frame().toasts().toasts().isEmpty(); }));
  const Toast& toast = *app.frame().toasts().toasts().last();
  EXPECT_EQ(toast.kind(), ToastKind::Error);
  // Only the opening is compared, since the text in the parentheses is the reason for the failure.
  EXPECT_TRUE(toast.title().startsWith(u"Voice mode is off. The microphone could not be opened ("_s))
      << toast.title().toStdString();
  // The click turned on both the row and the stored setting, so both must be off again.
  EXPECT_FALSE(row.isChecked());
  EXPECT_FALSE(settings.voiceMode());
  app.session()->contestManager->stopContest();
}

}  // namespace
}  // namespace voxpile
