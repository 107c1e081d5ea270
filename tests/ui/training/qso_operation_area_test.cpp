// The QSO entry area and the run button, typed into and pressed as an operator would, over the
// real session engine.
#include "ui/training/qso_operation_area.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "contest_run/contest_input_handler.h"
#include "contest_type/station_exchange_settings.h"
#include "ui/training/function_keys_pad.h"
#include "ui/training/qso_operation_area_cubit.h"
#include "ui/training/training_screen_fixture.h"
#include "ui/widgets/upper_case_text_formatter.h"

namespace voxpile {
namespace {

// Drives the entry fields, the function keys and the run button with synthetic keys and clicks,
// then checks both what the widgets show and what the session engine received. Input travels from
// a field through its formatter to the input handler; control codes travel back from the handler
// to the fields and move the focus. Delivery can go through the event loop, so a test settles
// before it reads the far side. The screen is built anew for each fixture test, so settings,
// toasts and recorded clips do not carry over. The last test needs no screen and calls the
// formatter directly.
class QsoOperationAreaTest : public ::testing::Test {
 protected:
  TrainingScreen screen;
};

// The last case shows that the limit counts slashes too: 3 + 1 + 6 + 1 leaves room for four more
// characters, so "MM123456" ends as "MM12". In the second case "#", the space and ";" are dropped
// one by one, and the letters after them still get in.
TEST_F(QsoOperationAreaTest, CallIsUpperCasedCutAtFifteenAndKeepsOnlyCallsignCharacters) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"dl1abc/p", "DL1ABC/P"},
      {"k1#a b;c", "K1ABC"},
      {"abcdefghijklmnop", "ABCDEFGHIJKLMNO"},  // the 16th character is refused
      {"vk2/dl1abc/mm123456", "VK2/DL1ABC/MM12"},
  };
  for (const auto& c : cases) {
    // The cases share one field, so without this the next call would be appended to the last and
    // run into the limit of 15.
    screen.call().clear();
    screen.call().setFocus();
    QTest::keyClicks(&screen.call(), QString::fromLatin1(c.typed));
    EXPECT_EQ(screen.call().text(), QString::fromLatin1(c.shown)) << c.typed;
    // The field's own text is right as soon as the keys are in, but the handler's copy is read
    // only after queued events have been delivered.
    TrainingScreen::settle();
    EXPECT_EQ(screen.s.input.hisCall(), QString::fromLatin1(c.shown)) << c.typed;
  }
}

TEST_F(QsoOperationAreaTest, PastingIntoAFullCallFieldChangesNothingAndALongPasteIsCut) {
  screen.call().setFocus();
  QTest::keyClicks(&screen.call(), QStringLiteral("ABCDEFGHIJKLMNO"));
  // The cursor stands inside the text, so an insert that pushed out the last character instead of
  // being refused would show up as a changed call.
  screen.call().setCursorPosition(3);
  screen.call().insert(QStringLiteral("x"));
  EXPECT_EQ(screen.call().text(), QStringLiteral("ABCDEFGHIJKLMNO"));
  // Selecting everything makes the paste a replacement, which frees all 15 places. The pasted text
  // has 18 characters, 5 up to the slash and 13 digits, so the last three are cut.
  screen.call().selectAll();
  screen.call().insert(QStringLiteral("w1aw/1234567890123"));
  EXPECT_EQ(screen.call().text(), QStringLiteral("W1AW/1234567890"));
}

TEST_F(QsoOperationAreaTest, ExchangeFollowsTheContestOfTheLatestSession) {
  // Before any session: letters, digits and "/".
  screen.exchange().setFocus();
  QTest::keyClicks(&screen.exchange(), QStringLiteral("ma/5#"));
  EXPECT_EQ(screen.exchange().text(), QStringLiteral("MA/5"));

  // A CQ WPX session admits digits only; the typed text stays as it was.
  screen.pressRun();
  // The contest's pattern arrives with the session, so typing must wait until it runs. The assert
  // ends the test here, because the digit checks mean nothing without a session.
  ASSERT_TRUE(screen.settle([&] { return screen.manager.isContestRunning(); }));
  screen.exchange().clear();
  screen.exchange().setFocus();
  QTest::keyClicks(&screen.exchange(), QStringLiteral("1a2b3"));
  EXPECT_EQ(screen.exchange().text(), QStringLiteral("123"));
  TrainingScreen::settle();
  EXPECT_EQ(screen.s.input.exchange(), QStringLiteral("123"));

  // After the stop the pattern stays; an ARRL DX session (whose start clears the fields) admits
  // letters again, but not "/".
  screen.pressStop();
  // The field still holds "123" from the stopped session. The "x" is refused and the "4" is
  // appended, which gives "1234" and proves that the digits-only pattern outlives the stop.
  QTest::keyClicks(&screen.exchange(), QStringLiteral("x4"));
  EXPECT_EQ(screen.exchange().text(), QStringLiteral("1234"));
  screen.s.settings.setContestId(QStringLiteral("ARRL-DX"));
  // An ARRL DX run is refused while the state or province is empty, so this must be set before the
  // button is pressed.
  setStationExchangeValue(screen.s.settings, QStringLiteral("ARRL-DX"),
                          QStringLiteral("stateProvince"), QStringLiteral("CT"));
  screen.pressRun();
  // The start empties the fields some time after the click. Typing before that would lose the
  // text, so the empty field is the signal to go on.
  ASSERT_TRUE(screen.settle([&] { return screen.exchange().text().isEmpty(); }));
  QTest::keyClicks(&screen.exchange(), QStringLiteral("ma/5"));
  EXPECT_EQ(screen.exchange().text(), QStringLiteral("MA5"));
}

TEST_F(QsoOperationAreaTest, InputControlCodesFillRstClearAndSwitchFields) {
  ContestInputHandler& input = screen.s.input;
  screen.call().setFocus();
  QTest::keyClicks(&screen.call(), QStringLiteral("k1abc"));

  // Switch with the focus in Call: RST becomes 59 and the focus goes to Exchange.
  input.onSwitchCallsignAndExchange();
  // The switch acts on the fields through the event loop; the focus and RST are checked only once
  // it has been delivered.
  TrainingScreen::settle();
  EXPECT_EQ(screen.rst().text(), QStringLiteral("59"));
  EXPECT_TRUE(screen.exchange().hasFocus());
  QTest::keyClicks(&screen.exchange(), QStringLiteral("12"));

  // Again: back to Call; RST is not touched.
  screen.rst().setText(QStringLiteral("57"));
  input.onSwitchCallsignAndExchange();
  TrainingScreen::settle();
  EXPECT_TRUE(screen.call().hasFocus());
  EXPECT_EQ(screen.rst().text(), QStringLiteral("57"));

  // With the focus outside both fields, it does nothing.
  QLineEdit elsewhere(&screen.window);
  // A child added to a window that is already visible stays hidden until it is shown, and a hidden
  // widget cannot take the focus.
  elsewhere.show();
  elsewhere.setFocus();
  input.onSwitchCallsignAndExchange();
  TrainingScreen::settle();
  EXPECT_TRUE(elsewhere.hasFocus());

  // The fill signal moves to Exchange whatever has the focus.
  input.onRstFilled();
  TrainingScreen::settle();
  EXPECT_EQ(screen.rst().text(), QStringLiteral("59"));
  EXPECT_TRUE(screen.exchange().hasFocus());

  // Clear empties every field, RST included, and goes to Call; the holder stays as it cleared it.
  input.clear();
  TrainingScreen::settle();
  EXPECT_EQ(screen.call().text(), QString());
  EXPECT_EQ(screen.rst().text(), QString());
  EXPECT_EQ(screen.exchange().text(), QString());
  EXPECT_TRUE(screen.call().hasFocus());
  // Emptying the fields also reports text changes towards the handler. These two checks make sure
  // that the handler ends up empty after that traffic as well.
  EXPECT_EQ(input.hisCall(), QString());
  EXPECT_EQ(input.exchange(), QString());
}

TEST_F(QsoOperationAreaTest, SpaceInARunningSessionSwitchesFieldsAndIsNotTyped) {
  screen.pressRun();
  ASSERT_TRUE(screen.settle([&] { return screen.manager.isContestRunning(); }));
  screen.call().setFocus();
  // The trailing space is the key under test. It should fill RST and move the focus, leaving
  // "K1ABC" without a space in the field.
  screen.keys.type(QStringLiteral("k1abc "));
  TrainingScreen::settle([&] { return screen.exchange().hasFocus(); });
  EXPECT_EQ(screen.call().text(), QStringLiteral("K1ABC"));
  EXPECT_EQ(screen.rst().text(), QStringLiteral("59"));
  EXPECT_TRUE(screen.exchange().hasFocus());
  screen.keys.type(QStringLiteral(" "));
  TrainingScreen::settle([&] { return screen.call().hasFocus(); });
  EXPECT_TRUE(screen.call().hasFocus());
  EXPECT_EQ(screen.exchange().text(), QString());
}

TEST_F(QsoOperationAreaTest, FunctionKeysShowTheBindingsInRowsOfFourWithSendTooltips) {
  const QList<detail::FunctionKeyButton*> buttons =
      screen.operation->functionKeysPad().buttons();
  const char* labels[] = {"F1 CQ", "F2 EXCH", "F3 TU",  "F4 <my>",
                          "F5 <his>", "F6 B4", "F7 AGN", "F8 NIL"};
  // The loop below indexes eight buttons, so a wrong count has to stop the test rather than only
  // be recorded.
  ASSERT_EQ(buttons.size(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(buttons[i]->label(), QString::fromLatin1(labels[i]));
    EXPECT_EQ(buttons[i]->toolTip(), QStringLiteral("Send ") + QString::fromLatin1(labels[i]));
    // A button that accepted focus would take the cursor out of the entry field on a click, and
    // the operator's next keys would go astray.
    EXPECT_EQ(buttons[i]->focusPolicy(), Qt::NoFocus);
  }
  // Two rows of four, left to right.
  EXPECT_EQ(buttons[0]->y(), buttons[3]->y());
  EXPECT_LT(buttons[0]->x(), buttons[1]->x());
  EXPECT_GT(buttons[4]->y(), buttons[0]->y());
  EXPECT_EQ(buttons[4]->x(), buttons[0]->x());
}

TEST_F(QsoOperationAreaTest, NarrowKeysBreakAllTheirLabelsAlikeAndKeepClearOfThePanelEdges) {
  auto& pad = screen.operation->functionKeysPad();
  const auto lineCounts = [&] {
    QList<qsizetype> counts;
    // Labels are broken with newline characters in the button text, so the number of lines is the
    // number of newlines plus one.
    for (const auto* button : pad.buttons()) counts.append(button->text().count(u'\n') + 1);
    return counts;
  };
  // Wide: every label on one line. Narrow enough for "F3 TU" but not for "F2 EXCH": every label
  // on two lines, not a mix.
  for (const int width : {900, 360}) {
    pad.resize(width, 140);
    // The new size must pass through the layout before the labels and the button positions are
    // read.
    QApplication::processEvents();
    const QList<qsizetype> counts = lineCounts();
    ASSERT_EQ(counts.size(), 8);
    // All eight counts must equal the first one. A mix such as seven labels on two lines and one
    // on a single line would give 7 or 1 here.
    EXPECT_EQ(counts.count(counts.first()), 8) << width;
    EXPECT_EQ(counts.first(), width == 900 ? 1 : 2) << width;
    for (const auto* button : pad.buttons()) {
      EXPECT_GE(button->x(), detail::FunctionKeysPad::kPanelMargin);
      EXPECT_LE(button->geometry().bottom(), pad.height() - detail::FunctionKeysPad::kPanelMargin);
    }
  }
}

TEST_F(QsoOperationAreaTest, TwoActionsOnOneKeyGiveOneButtonWhereTheFirstWasWithTheLaterCommand) {
  screen.s.settings.setKeyBinding(QStringLiteral("tu"), QStringLiteral("F1"));
  // The pad is told to read the bindings again, since they were changed after it was built.
  screen.operation->functionKeysPad().rebuild();
  const QList<detail::FunctionKeyButton*> buttons =
      screen.operation->functionKeysPad().buttons();
  // Moving TU to F1 leaves eight actions on seven keys. F1 keeps its first place but now sends TU,
  // and as F3 is no longer bound, F4 follows F2 directly at index 2.
  ASSERT_EQ(buttons.size(), 7);
  EXPECT_EQ(buttons[0]->label(), QStringLiteral("F1 TU"));
  EXPECT_EQ(buttons[0]->event(), OperationEvent::Tu);
  EXPECT_EQ(buttons[1]->label(), QStringLiteral("F2 EXCH"));
  EXPECT_EQ(buttons[2]->label(), QStringLiteral("F4 <my>"));
}

TEST_F(QsoOperationAreaTest, AFunctionKeyButtonDoesNothingBeforeRunAndActsLikeItsKeyAfter) {
  auto& pad = screen.operation->functionKeysPad();
  auto& engine = *screen.s.engine;
  screen.call().setFocus();
  QTest::mouseClick(pad.buttons()[0], Qt::LeftButton);
  TrainingScreen::settle();
  EXPECT_TRUE(engine.clips().isEmpty());

  screen.pressRun();
  // The first new clip after a command is the operator's transmission: for F1, the CQ.
  const QByteArray cq = screen.s.mine(QStringLiteral("CQ.wav"));
  // Returns the sound of the first clip that the command adds, or an empty array if a wait runs
  // out, which then fails the comparison with the CQ. The index is the clip count taken just
  // before the press.
  auto transmissionAfter = [&](const std::function<void()>& press) -> QByteArray {
    // Waits for silence first, so the press does not fall into a clip that is still playing. The
    // wait after the press moves no virtual time, so no timer on the manual scheduler can add
    // another clip ahead of the operator's.
    if (!screen.playUntil([&] { return !engine.clips().isEmpty() && engine.playingCount() == 0; })) {
      return {};
    }
    const qsizetype before = engine.clips().size();
    press();
    if (!screen.settle([&] { return engine.clips().size() > before; })) return {};
    return engine.clips().at(before)->pcm;
  };
  const QByteArray byKey = transmissionAfter([&] { screen.keys.tap(Qt::Key_F1); });
  const QByteArray byButton =
      transmissionAfter([&] { QTest::mouseClick(pad.buttons()[0], Qt::LeftButton); });
  EXPECT_TRUE(byKey.startsWith(cq));
  EXPECT_TRUE(byButton.startsWith(cq));
  EXPECT_GT(byButton.size(), cq.size());  // and the operator's callsign
  // Clicking the pad left the cursor in the entry field.
  EXPECT_TRUE(screen.call().hasFocus());
}

TEST_F(QsoOperationAreaTest, KeyboardReferenceButtonAsksForTheReference) {
  int asked = 0;
  QObject::connect(screen.operation, &QsoOperationArea::keyboardReferenceRequested,
                   [&] { ++asked; });
  // The button is found by its object name, so renaming that object breaks this lookup. A missing
  // button gives null, which the assert catches before it is used.
  auto* button = screen.operation->findChild<QToolButton*>(QStringLiteral("keyboardReference"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Keyboard reference"));
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
}

TEST_F(QsoOperationAreaTest, RunRefusesIncompleteSettingsWithAnErrorToastAndStartsNothing) {
  const struct {
    std::function<void(AppSettings&)> setUp;
    const char* toast;
  } cases[] = {
      {[](AppSettings& s) { s.setStationCallsign(QString()); }, "Please set station callsign"},
      {[](AppSettings& s) { s.setContestDuration(0); }, "Duration must be set and greater than 0"},
      {[](AppSettings& s) { s.setContestId(QStringLiteral("ARRL-DX")); },
       "Please set State/Province"},
  };
  for (const auto& c : cases) {
    // Each case spoils one setting of an otherwise startable screen. A new screen keeps the
    // earlier faults and toasts out, so exactly one message is expected.
    TrainingScreen fresh;
    c.setUp(fresh.s.settings);
    // A bare click is used because pressRun() waits for the text STOP, which a refused start does
    // not show; it would sit out its full ten seconds.
    QTest::mouseClick(&fresh.runButton(), Qt::LeftButton);
    TrainingScreen::settle();
    EXPECT_EQ(fresh.toasts, QStringList{QString::fromLatin1(c.toast)});
    EXPECT_FALSE(fresh.manager.isContestRunning());
    EXPECT_EQ(fresh.manager.lifecycle(), ContestManager::Lifecycle::Idle);
    EXPECT_EQ(fresh.runButton().text(), QStringLiteral("RUN"));
  }
}

TEST_F(QsoOperationAreaTest, CtrlRStartsAndStopsTheSessionWhileTheCursorStaysInTheEntry) {
  RunBtn& run = screen.runButton();
  EXPECT_EQ(run.toolTip(), QStringLiteral("Start a session (Ctrl+R)"));
  screen.call().setFocus();
  // The shortcut is sent to the Call field, not to the button, because it has to work while the
  // operator is typing there.
  QTest::keyClick(&screen.call(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(screen.settle([&] { return screen.manager.isContestRunning(); }));
  EXPECT_EQ(run.text(), QStringLiteral("STOP"));
  EXPECT_EQ(run.toolTip(), QStringLiteral("Stop the session (Ctrl+R)"));
  EXPECT_EQ(run.accessibleDescription(), run.toolTip());
  // The key typed nothing, and the cursor stayed where it was.
  EXPECT_EQ(screen.call().text(), QString());
  EXPECT_TRUE(screen.call().hasFocus());
  QTest::keyClick(&screen.call(), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(screen.settle([&] { return !screen.manager.isContestRunning(); }));
  EXPECT_EQ(run.text(), QStringLiteral("RUN"));
}

TEST_F(QsoOperationAreaTest, TheCheckRunsOnStopToo) {
  screen.pressRun();
  ASSERT_EQ(screen.runButton().text(), QStringLiteral("STOP"));
  screen.s.settings.setStationCallsign(QString());
  // With no callsign the stop is refused and the button keeps showing STOP, so pressStop() would
  // wait in vain for RUN.
  QTest::mouseClick(&screen.runButton(), Qt::LeftButton);
  TrainingScreen::settle();
  EXPECT_EQ(screen.toasts, QStringList{QStringLiteral("Please set station callsign")});
  EXPECT_TRUE(screen.manager.isContestRunning());
  // Filling in the callsign again lets the same session be stopped, which shows that the refusal
  // left it usable.
  screen.s.settings.setStationCallsign(QStringLiteral("W1AW"));
  screen.pressStop();
  EXPECT_FALSE(screen.manager.isContestRunning());
}

TEST(UpperCaseTextFormatter, LeavesTextThatIsStillBeingComposedAlone) {
  const UpperCaseTextFormatter formatter;
  // The last two numbers mark the stretch being composed, here from 1 to 2, and -1 in both means
  // there is none. With a stretch the value must come back unchanged; without one the letters are
  // raised and the selection from 1 to 2 is kept.
  TextEditValue composing{QStringLiteral("ka"), 2, 2, 1, 2};
  EXPECT_EQ(formatter.formatEditUpdate({}, composing), composing);
  TextEditValue typed{QStringLiteral("ka"), 1, 2, -1, -1};
  EXPECT_EQ(formatter.formatEditUpdate({}, typed), (TextEditValue{QStringLiteral("KA"), 1, 2, -1, -1}));
}

}  // namespace
}  // namespace voxpile
