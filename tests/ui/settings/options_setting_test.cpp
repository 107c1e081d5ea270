// The "Options", "Band conditions" and "Diagnostics" cards of the settings column, through their
// controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "ui/dialogs/key_bindings_dialog.h"
#include "ui/dialogs/practice_seed_dialog.h"
#include "ui/settings/band_conditions_setting.h"
#include "ui/settings/settings_column_fixture.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using ::testing::AllOf;
using ::testing::HasSubstr;

// Each test gets its own screen over a real session engine and works in one of two directions: it
// drives a control and reads what reached the store, or it writes settings and reads what the
// controls show. Toasts and the answers of the diagnostics source are recorded or scripted by the
// screen, so a test can check the whole path from a click to its message.
class OptionsSettingTest : public ::testing::Test {
 protected:
  // Looked up on each call, since rebuildColumn() puts a new column in place and a reference taken
  // before it would still name the old card.
  OptionsSetting& options() { return screen.options(); }
  // Reads the raw store by key, so a test pins both the key and the stored id, which differs from
  // the label: "S&P" is kept as "search-and-pounce".
  std::optional<QString> stored(const QString& key) { return screen.s.store().getString(key); }

  SettingsScreen screen;
};

TEST_F(OptionsSettingTest, DropdownsStoreModeDifficultyAndPhonicType) {
  EXPECT_EQ(options().modeDropdown().currentText(), u"Run"_s);
  EXPECT_EQ(options().difficultyDropdown().currentText(), u"Standard"_s);
  EXPECT_EQ(options().phonicDropdown().currentText(), u"Standard"_s);

  ASSERT_TRUE(choose(options().modeDropdown(), u"S&P"_s));
  EXPECT_EQ(stored(u"setting_contest_mode"_s), u"search-and-pounce"_s);
  ASSERT_TRUE(choose(options().modeDropdown(), u"Drill"_s));
  EXPECT_EQ(stored(u"setting_contest_mode"_s), u"drill"_s);
  // A drill plans its own difficulty: the menu says when its choice still counts.
  EXPECT_THAT(options().difficultyDropdown().toolTip().toStdString(),
              HasSubstr("when there is nothing to drill"));
  // Leaving Drill must also take its tooltip away, which is why another mode is chosen before the
  // tooltip is checked for being empty.
  ASSERT_TRUE(choose(options().modeDropdown(), u"Pile-up"_s));
  EXPECT_EQ(stored(u"setting_contest_mode"_s), u"pileup"_s);
  EXPECT_TRUE(options().difficultyDropdown().toolTip().isEmpty());
  ASSERT_TRUE(choose(options().difficultyDropdown(), u"Beginner"_s));
  EXPECT_EQ(stored(u"setting_difficulty"_s), u"beginner"_s);
  ASSERT_TRUE(choose(options().phonicDropdown(), u"Mixed"_s));
  // The phonic type is stored as a number, not as an id like the other two: Mixed is 2, Location
  // is 1.
  EXPECT_EQ(screen.s.store().getInt(u"setting_phonic_type"_s), 2);
  ASSERT_TRUE(choose(options().phonicDropdown(), u"Location"_s));
  EXPECT_EQ(screen.s.store().getInt(u"setting_phonic_type"_s), 1);
  // The cubit has to agree with the last choices made above, not just the store.
  EXPECT_EQ(options().cubit().state().mode, TrainingMode::Pileup);
  EXPECT_EQ(options().cubit().state().phonicType, PhonicType::Location);
}

TEST_F(OptionsSettingTest, StoredValuesShowAndUnknownOnesFallBack) {
  // The first three fields are stored, the last three are the texts the menus must then show.
  struct Case {
    qint64 phonic;
    QString mode;
    QString difficulty;
    QString phonicShown, modeShown, difficultyShown;
  };
  // The second row holds values that no menu offers (7, "sprint", "expert"); they must show as the
  // same Standard, Run and Standard that a fresh screen starts with.
  const Case cases[] = {
      {2, u"search-and-pounce"_s, u"advanced"_s, u"Mixed"_s, u"S&P"_s, u"Advanced"_s},
      {7, u"sprint"_s, u"expert"_s, u"Standard"_s, u"Run"_s, u"Standard"_s},
  };
  for (const Case& c : cases) {
    screen.s.store().setInt(u"setting_phonic_type"_s, c.phonic);
    screen.s.settings.setContestModeId(c.mode);
    screen.s.settings.setDifficultyId(c.difficulty);
    // A new column over the stored values tests what is read when the card is built, not a live
    // update.
    screen.rebuildColumn();
    EXPECT_EQ(options().phonicDropdown().currentText(), c.phonicShown);
    EXPECT_EQ(options().modeDropdown().currentText(), c.modeShown);
    EXPECT_EQ(options().difficultyDropdown().currentText(), c.difficultyShown);
  }
}

TEST_F(OptionsSettingTest, DurationOverTheLimitWarnsAndIsReplacedBy120) {
  FormattedLineEdit& duration = options().durationField();
  EXPECT_EQ(duration.text(), u"0"_s);
  EXPECT_EQ(duration.accessibleName(), u"Practice duration in minutes"_s);
  retype(duration, u"4x5"_s);  // digits only
  EXPECT_EQ(duration.text(), u"45"_s);
  EXPECT_EQ(screen.s.settings.contestDuration(), 45);
  EXPECT_TRUE(screen.toasts.isEmpty());

  retype(duration, u"150"_s);
  // The whole list is compared, so a second warning for the same entry would fail. The number in
  // brackets is the toast's duration in milliseconds.
  EXPECT_EQ(screen.toasts, QStringList{u"warning: Max duration is 120 minutes (2000)"_s});
  EXPECT_EQ(screen.s.settings.contestDuration(), 120);
  EXPECT_EQ(duration.text(), u"120"_s);
  // Position 3 is behind the last digit of "120": the replacement leaves the cursor at the end.
  EXPECT_EQ(duration.cursorPosition(), 3);

  // A number too long for any integer is over the limit too.
  retype(duration, u"99999999999999999999999"_s);
  EXPECT_EQ(screen.s.settings.contestDuration(), 120);
  EXPECT_EQ(duration.text(), u"120"_s);
}

TEST_F(OptionsSettingTest, AnEmptiedDurationStoresZeroAndShowsItWhenLeft) {
  FormattedLineEdit& duration = options().durationField();
  retype(duration, u"30"_s);
  EXPECT_EQ(screen.s.settings.contestDuration(), 30);
  // Emptying stores 0 at once, but the field must not write "0" under the operator's cursor. The
  // text and the stored value differ until the focus leaves.
  retype(duration, QString());
  EXPECT_EQ(screen.s.settings.contestDuration(), 0);
  EXPECT_EQ(duration.text(), QString());
  screen.settle();
  EXPECT_EQ(duration.text(), QString());  // still empty while it has the focus
  screen.callsign().setFocus();
  // Makes sure the focus really moved; otherwise a missing "0" below would say nothing about the
  // field.
  ASSERT_FALSE(duration.hasFocus());
  EXPECT_EQ(duration.text(), u"0"_s);
}

TEST_F(OptionsSettingTest, VolumeSliderStoresItsStepAndAnnouncesThePercentage) {
  VolumeSlider& volume = options().volumeSlider();
  QSlider& slider = volume.slider();
  EXPECT_EQ(slider.accessibleName(), u"Incoming station audio volume"_s);
  EXPECT_EQ(slider.accessibleDescription(), u"100 percent"_s);
  slider.setFocus();
  // Home, Right and End walk the range: 0.2 is the lowest volume, one step adds 0.1 to give 0.3,
  // and 1.2 is the highest, shown as 120%.
  QTest::keyClick(&slider, Qt::Key_Home);
  EXPECT_DOUBLE_EQ(screen.s.settings.audioVolume(), 0.2);
  EXPECT_EQ(slider.accessibleDescription(), u"20 percent"_s);
  EXPECT_EQ(volume.valueLabel(), u"Incoming audio 20%"_s);
  QTest::keyClick(&slider, Qt::Key_Right);
  EXPECT_DOUBLE_EQ(screen.s.settings.audioVolume(), 0.3);
  QTest::keyClick(&slider, Qt::Key_End);
  EXPECT_DOUBLE_EQ(screen.s.settings.audioVolume(), 1.2);
  EXPECT_EQ(volume.valueLabel(), u"Incoming audio 120%"_s);

  // Dragging shows the value over the thumb.
  const QImage before = volume.grab().toImage();
  // End left the slider at its maximum, so the press goes close to the right edge, 4 pixels in.
  QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 4, slider.height() / 2));
  EXPECT_TRUE(volume.isDragging());
  EXPECT_NE(volume.grab().toImage(), before);
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 4, slider.height() / 2));
}

TEST_F(OptionsSettingTest, PracticeSeedButtonSummarisesTheStoredSeeds) {
  struct Case {
    std::optional<qint64> question;
    std::optional<qint64> audio;
    QString text;
  };
  // Equal seeds show as one number and different ones as a pair. Without a question seed the plain
  // label stays, even though an audio seed of 7 is stored.
  const Case cases[] = {
      {42, 42, u"Practice seed: 42"_s},
      {42, 7, u"Practice seed: q42 / a7"_s},
      {std::nullopt, 7, u"Practice seed"_s},
  };
  for (const Case& c : cases) {
    // The cases share one screen, so the empty question seed of the last row also has to clear the
    // 42 left by the row before.
    screen.s.settings.setQuestionSeed(c.question);
    screen.s.settings.setAudioSeed(c.audio);
    screen.settle();
    EXPECT_EQ(options().practiceSeedButton().text(), c.text);
  }
}

TEST_F(OptionsSettingTest, ButtonsOpenTheDialogsAndAskForPastSessions) {
  QTest::mouseClick(&options().practiceSeedButton(), Qt::LeftButton);
  // The click has already returned while the dialog is up, so the dialog must open without
  // blocking. The cast gives null if no modal window is open or it is of another class.
  auto* seed = qobject_cast<PracticeSeedDialog*>(QApplication::activeModalWidget());
  ASSERT_NE(seed, nullptr);
  EXPECT_TRUE(seed->isModal());
  seed->questionField().setText(u"99"_s);
  QTest::mouseClick(&seed->saveButton(), Qt::LeftButton);
  screen.settle();
  EXPECT_EQ(options().practiceSeedButton().text(), u"Practice seed: 99"_s);

  QTest::mouseClick(&options().keyBindingsButton(), Qt::LeftButton);
  auto* keys = qobject_cast<KeyBindingsDialog*>(QApplication::activeModalWidget());
  ASSERT_NE(keys, nullptr);
  QTest::mouseClick(&keys->cancelButton(), Qt::LeftButton);
  screen.settle();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  int requested = 0;
  // The column only emits a signal for past sessions, so the test counts emissions: one click, one
  // request.
  QObject::connect(screen.column, &MainSettings::pastSessionsRequested, [&] { ++requested; });
  QTest::mouseClick(&options().pastSessionsButton(), Qt::LeftButton);
  EXPECT_EQ(requested, 1);
}

TEST_F(OptionsSettingTest, VerboseSwitchStoresTheFlag) {
  SwitchRow& verbose = screen.diagnostics().verboseRow();
  EXPECT_EQ(verbose.title(), u"Verbose logging"_s);
  EXPECT_EQ(verbose.subtitle(), u"Record debug details for troubleshooting"_s);
  EXPECT_FALSE(verbose.isChecked());
  QTest::mouseClick(&verbose, Qt::LeftButton);  // anywhere on the row
  EXPECT_TRUE(verbose.isChecked());
  EXPECT_EQ(screen.s.store().getBool(u"setting_verbose_logging"_s), true);
  // The switch lies within a row that reacts to clicks itself. One click must flip the flag once;
  // flipping twice would leave it true.
  QTest::mouseClick(verbose.switchButton(), Qt::LeftButton);
  EXPECT_EQ(screen.s.store().getBool(u"setting_verbose_logging"_s), false);
}

TEST_F(OptionsSettingTest, BandConditionSwitchesAreOnUntilSwitchedOffAndFollowTheStore) {
  BandConditionsSetting& band = screen.column->bandConditionsSetting();
  QStringList titles;
  for (SwitchRow* row : band.rows()) {
    titles << row->title();
    EXPECT_TRUE(row->isChecked()) << row->title().toStdString();
  }
  // Pins the order as well as the names; the click on index 2 below relies on QRM being third.
  EXPECT_EQ(titles, (QStringList{u"QSB"_s, u"QRN"_s, u"QRM"_s, u"Signal spread"_s,
                                 u"Receiver filter"_s}));
  QTest::mouseClick(band.rows()[2], Qt::LeftButton);  // QRM, anywhere on its row
  EXPECT_EQ(screen.s.store().getBool(u"setting_band_qrm"_s), false);
  EXPECT_FALSE(BandConditions::fromSettings(screen.s.settings).qrm);
  EXPECT_TRUE(BandConditions::fromSettings(screen.s.settings).qsb);

  // Switched off elsewhere (every one of them: the plain sound), the card follows.
  BandConditions::allOff().save(screen.s.settings);
  // The result is not asserted here: if the wait times out, the last row is still on and the loop
  // below reports it.
  screen.settle([&] { return !band.rows().last()->isChecked(); });
  for (SwitchRow* row : band.rows()) EXPECT_FALSE(row->isChecked()) << row->title().toStdString();
  EXPECT_TRUE(BandConditions::fromSettings(screen.s.settings).isPlain());
}

TEST_F(OptionsSettingTest, CopyDiagnosticsPutsTheSummaryOnTheClipboard) {
  QTest::mouseClick(&screen.diagnostics().copyButton(), Qt::LeftButton);
  // The summary comes from a coroutine, so the toast is awaited before the clipboard is read. The
  // screen cleared the clipboard when it was built, so text from an earlier test cannot pass.
  ASSERT_TRUE(screen.settle([&] { return !screen.toasts.isEmpty(); }));
  EXPECT_EQ(QApplication::clipboard()->text(), screen.summaryText);
  EXPECT_EQ(screen.toasts, QStringList{u"success: Diagnostics copied (2000)"_s});
}

TEST_F(OptionsSettingTest, ExportLogsCopiesThePathOrStaysSilent) {
  QPushButton& exportButton = screen.diagnostics().exportButton();
  LogCapture capture;

  // Saved: the path on the clipboard and a toast.
  screen.exportAnswers.push_back({u"/tmp/voxpile-diagnostics-20250102-030405.zip"_s, {}});
  // An export takes the answer at the front of the queue and throws when there is none, so an
  // answer is pushed before each click.
  QTest::mouseClick(&exportButton, Qt::LeftButton);
  ASSERT_TRUE(screen.settle([&] { return !screen.toasts.isEmpty(); }));
  EXPECT_EQ(QApplication::clipboard()->text(), u"/tmp/voxpile-diagnostics-20250102-030405.zip"_s);
  EXPECT_EQ(
      screen.toasts,
      QStringList{u"success: Exported to /tmp/voxpile-diagnostics-20250102-030405.zip (4000)"_s});

  // Cancelled: nothing changes.
  QApplication::clipboard()->setText(u"before"_s);
  screen.toasts.clear();
  screen.exportAnswers.push_back({std::nullopt, {}});
  QTest::mouseClick(&exportButton, Qt::LeftButton);
  // A cancelled export gives no toast to wait for, so the call count is used. It goes up before
  // the answer is handled, hence the further settle() to let an unwanted toast or clipboard change
  // arrive.
  ASSERT_TRUE(screen.settle([&] { return screen.exportCalls == 2; }));
  screen.settle();
  EXPECT_TRUE(screen.toasts.isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);

  // Failed: logged, nothing shown.
  screen.exportAnswers.push_back({std::nullopt, u"disk full"_s});
  // A non-empty error text makes the scripted source throw, which stands for a failed export.
  QTest::mouseClick(&exportButton, Qt::LeftButton);
  ASSERT_TRUE(screen.settle([&] { return screen.exportCalls == 3; }));
  screen.settle();
  EXPECT_TRUE(screen.toasts.isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), u"before"_s);
  const QStringList failures = capture.lines().filter(u"msg=\"log export failed\""_s);
  ASSERT_FALSE(failures.isEmpty());
  EXPECT_THAT(failures.first().toStdString(), AllOf(HasSubstr("ERROR"), HasSubstr("crash")));
  // Searched in all captured lines, as the reason need not be on the same line as the failure
  // message.
  EXPECT_THAT(capture.lines().join(u'\n').toStdString(), HasSubstr("disk full"));
}

}  // namespace
}  // namespace voxpile
