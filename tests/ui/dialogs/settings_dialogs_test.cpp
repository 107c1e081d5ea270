// The practice seed and function keys dialogs: what they show, what "Save" stores, and what
// "Cancel" leaves alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include "common/manual_scheduler.h"
#include "support/temp_settings.h"
#include "ui/widgets/formatted_line_edit.h"
#include "ui/dialogs/key_bindings_dialog.h"
#include "ui/dialogs/practice_seed_dialog.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/themed_application.h"
#include "ui/widgets/widget_input.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

// Each seed lives under two keys, the stored one and the pending one, and saving must write or
// remove both together.
const QStringList kSeedKeys = {u"setting_question_seed"_s, u"setting_pending_question_seed"_s,
                               u"setting_audio_seed"_s, u"setting_pending_audio_seed"_s};

// Gives each test its own temporary settings. The clipboard belongs to the whole process, so it is
// emptied first; otherwise text copied by one test could satisfy another.
class SettingsDialogsTest : public ::testing::Test {
 protected:
  SettingsDialogsTest() { QApplication::clipboard()->clear(); }

  // Shows a dialog over the test's settings without blocking, as open() returns at once where
  // exec() would wait for the user. The dialog deletes itself on closing, so a test that looks at
  // it after Save or Cancel must hold it in a QPointer; a plain pointer may dangle by then.
  template <typename Dialog>
  Dialog* open() {
    auto* dialog = new Dialog(settings.settings());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
  }
  SettingsStore& store() { return settings.store(); }

  const ThemedApplication themed;
  ManualScheduler scheduler;
  // Built from the scheduler, so it must stay declared after it: members are constructed in
  // declaration order and destroyed in reverse.
  TempSettings settings{scheduler};
};

TEST_F(SettingsDialogsTest, SeedDialogWithNothingStoredSavesNoSeedsAndBothLocksOff) {
  store().setInt(u"setting_pending_question_seed"_s, 5);  // left by an earlier choice
  QPointer<PracticeSeedDialog> dialog = open<PracticeSeedDialog>();
  EXPECT_EQ(dialog->title(), u"Practice seed"_s);
  EXPECT_EQ(dialog->questionField().text(), QString());
  EXPECT_EQ(dialog->audioField().text(), QString());
  EXPECT_EQ(dialog->questionField().accessibleName(), u"Question seed"_s);
  EXPECT_EQ(dialog->audioField().accessibleName(), u"Audio seed"_s);
  EXPECT_FALSE(dialog->lockQuestionRow().isChecked());
  EXPECT_FALSE(dialog->lockAudioRow().isChecked());

  QTest::mouseClick(&dialog->saveButton(), Qt::LeftButton);
  QApplication::processEvents();
  // Deletion on close is deferred to the event loop, so the dialog may already be gone or may only
  // be hidden; both count as closed.
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  // The pending 5 stored above must be gone as well: saving an empty field removes the keys rather
  // than leaving old values.
  for (const QString& key : kSeedKeys) EXPECT_FALSE(store().contains(key)) << key.toStdString();
  EXPECT_EQ(store().getBool(u"setting_lock_question_seed"_s), false);
  EXPECT_EQ(store().getBool(u"setting_lock_audio_seed"_s), false);
}

TEST_F(SettingsDialogsTest, SeedDialogStoresTypedSeedsAsStoredAndPendingWithTheLocks) {
  // Both audio keys start with a value, so their absence after Save proves that emptying the field
  // removes them.
  settings.settings().setAudioSeed(7);
  settings.settings().setPendingAudioSeed(7);
  PracticeSeedDialog* dialog = open<PracticeSeedDialog>();
  EXPECT_EQ(dialog->audioField().text(), u"7"_s);
  ThemedApplication::keepPicture(*dialog, u"practice-seed-dialog"_s);

  dialog->questionField().setFocus();
  QTest::keyClicks(&dialog->questionField(), u"12a345"_s);  // digits only
  EXPECT_EQ(dialog->questionField().text(), u"12345"_s);
  dialog->audioField().setFocus();
  // Selecting everything first lets one Backspace empty the field whatever its length.
  dialog->audioField().selectAll();
  QTest::keyClick(&dialog->audioField(), Qt::Key_Backspace);
  QTest::mouseClick(&dialog->lockQuestionRow(), Qt::LeftButton);
  EXPECT_TRUE(dialog->lockQuestionRow().isChecked());
  EXPECT_FALSE(store().contains(u"setting_lock_question_seed"_s));  // nothing before Save

  QTest::mouseClick(&dialog->saveButton(), Qt::LeftButton);
  EXPECT_EQ(store().getInt(u"setting_question_seed"_s), 12345);
  EXPECT_EQ(store().getInt(u"setting_pending_question_seed"_s), 12345);
  EXPECT_FALSE(store().contains(u"setting_audio_seed"_s));
  EXPECT_FALSE(store().contains(u"setting_pending_audio_seed"_s));
  EXPECT_EQ(store().getBool(u"setting_lock_question_seed"_s), true);
  EXPECT_EQ(store().getBool(u"setting_lock_audio_seed"_s), false);
}

TEST_F(SettingsDialogsTest, SeedDialogCopiesTheQuestionSeedAndCancelStoresNothing) {
  settings.settings().setQuestionSeed(42);
  settings.settings().setLockAudioSeed(true);
  QPointer<PracticeSeedDialog> dialog = open<PracticeSeedDialog>();
  EXPECT_EQ(dialog->questionField().text(), u"42"_s);
  EXPECT_TRUE(dialog->lockAudioRow().isChecked());

  QTest::mouseClick(&dialog->copyButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), u"42"_s);
  EXPECT_TRUE(dialog->isVisible());  // copying keeps the dialog open

  // An empty field leaves the clipboard as it was.
  dialog->questionField().clear();
  // The clipboard still holds 42 from the first click, so finding 42 again shows that the empty
  // text was not copied over it.
  QTest::mouseClick(&dialog->copyButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), u"42"_s);

  // With the question field cleared above, three edits are now unsaved: no question seed, audio
  // seed 99 and the audio lock off. Cancel must drop them all, leaving 42, no audio seed and the
  // lock on.
  QTest::keyClicks(&dialog->audioField(), u"99"_s);
  QTest::mouseClick(&dialog->lockAudioRow(), Qt::LeftButton);
  QTest::mouseClick(&dialog->cancelButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  EXPECT_EQ(settings.settings().questionSeed(), 42);
  EXPECT_EQ(settings.settings().audioSeed(), std::nullopt);
  EXPECT_TRUE(settings.settings().lockAudioSeed());
}

TEST_F(SettingsDialogsTest, FunctionKeysShowTheDefaultsInActionOrder) {
  KeyBindingsDialog* dialog = open<KeyBindingsDialog>();
  EXPECT_EQ(dialog->title(), u"Function keys"_s);
  const QStringList labels = {u"CQ"_s,    u"EXCH"_s, u"TU"_s,  u"<my>"_s,
                              u"<his>"_s, u"B4"_s,   u"AGN"_s, u"NIL"_s};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(dialog->dropdown(i).accessibleName(), labels[i]);
    // Dropdown i starts on F(i + 1), so index 0 (CQ) shows F1 and index 7 (NIL) shows F8.
    EXPECT_EQ(dialog->dropdown(i).currentText(), u"F%1"_s.arg(i + 1));
    QStringList entries;
    for (int e = 0; e < dialog->dropdown(i).count(); ++e)
      entries.append(dialog->dropdown(i).itemText(e));
    // Each dropdown offers the full list, including keys other actions hold, so a clash can be
    // chosen and has to be caught on Save.
    EXPECT_EQ(entries, KeyBindingsDialog::keyNames());
  }
  // Every action's label stands beside its dropdown.
  QStringList shown;
  for (QLabel* label : dialog->findChildren<QLabel*>()) shown.append(label->text());
  for (const QString& label : labels) EXPECT_TRUE(shown.contains(label)) << label.toStdString();
}

TEST_F(SettingsDialogsTest, FunctionKeysRefuseASharedKeyAndStoreAllEightOnceDistinct) {
  // B4 and AGN trade their default keys, which shows that the dialog starts from stored bindings
  // and that Save keeps them.
  settings.settings().setKeyBinding(u"before"_s, u"F7"_s);
  settings.settings().setKeyBinding(u"again"_s, u"F6"_s);
  QPointer<KeyBindingsDialog> dialog = open<KeyBindingsDialog>();
  EXPECT_EQ(dialog->dropdown(5).currentText(), u"F7"_s);

  // TU on F1 as well as CQ.
  ASSERT_TRUE(choose(dialog->dropdown(2), u"F1"_s));
  QTest::mouseClick(&dialog->saveButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->snackBarText(), u"Each command needs a different function key."_s);
  ThemedApplication::keepPicture(*dialog, u"function-keys-dialog"_s);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->dropdown(2).currentText(), u"F1"_s);  // the choice is kept for correcting
  // A refused save writes nothing at all, not even the bindings that do not clash.
  EXPECT_FALSE(store().contains(u"setting_key_binding_tu"_s));
  EXPECT_FALSE(store().contains(u"setting_key_binding_cq"_s));

  // CQ moves to F3, which TU gave up.
  ASSERT_TRUE(choose(dialog->dropdown(0), u"F3"_s));
  QTest::mouseClick(&dialog->saveButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  // The dialog opened with F1 F2 F3 F4 F5 F7 F6 F8. Moving index 2 to F1 and index 0 to F3 gives
  // this list, in which no key appears twice.
  const QStringList expected = {u"F3"_s, u"F2"_s, u"F1"_s, u"F4"_s,
                                u"F5"_s, u"F7"_s, u"F6"_s, u"F8"_s};
  const QStringList ids = AppSettings::keyBindingActionIds();
  for (int i = 0; i < 8; ++i) {
    // Relies on the action ids being in the same order as the dropdowns. Untouched actions are
    // checked too, since Save writes all eight and not just the changed ones.
    EXPECT_EQ(store().getString(u"setting_key_binding_"_s + ids[i]), expected[i]) << i;
  }
}

TEST_F(SettingsDialogsTest, FunctionKeysCancelStoresNothing) {
  QPointer<KeyBindingsDialog> dialog = open<KeyBindingsDialog>();
  // CQ and NIL swap keys, so the choices stay distinct and Save would have accepted them; only
  // Cancel keeps them out of the store.
  ASSERT_TRUE(choose(dialog->dropdown(0), u"F8"_s));
  ASSERT_TRUE(choose(dialog->dropdown(7), u"F1"_s));
  QTest::mouseClick(&dialog->cancelButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  for (const QString& id : AppSettings::keyBindingActionIds()) {
    EXPECT_FALSE(store().contains(u"setting_key_binding_"_s + id));
  }
}

}  // namespace
}  // namespace voxpile

namespace voxpile {
namespace {

TEST_F(SettingsDialogsTest, FunctionKeysBindPushToTalkToAKeyNoCommandUses) {
  QPointer<KeyBindingsDialog> dialog = open<KeyBindingsDialog>();
  Dropdown& ptt = dialog->pushToTalkDropdown();
  EXPECT_EQ(ptt.currentText(), u"Right Ctrl"_s);
  QStringList offered;
  for (int i = 0; i < ptt.count(); ++i) offered.append(ptt.itemText(i));
  // Push-to-talk offers none of the command keys, so it cannot clash with a command and needs no
  // choice to be refused.
  for (const QString& functionKey : KeyBindingsDialog::keyNames()) {
    EXPECT_FALSE(offered.contains(functionKey)) << functionKey.toStdString();
  }
  ASSERT_TRUE(choose(ptt, u"F9"_s));
  QTest::mouseClick(&dialog->saveButton(), Qt::LeftButton);
  QApplication::processEvents();
  // Read once as the raw stored string and once through the settings accessor, so both must agree
  // on the key's name.
  EXPECT_EQ(store().getString(u"setting_key_binding_push-to-talk"_s), u"F9"_s);
  EXPECT_EQ(settings.settings().pushToTalkKey(), u"F9"_s);
}

}  // namespace
}  // namespace voxpile
