/*
 * Checks the path from a key press to a session command. KeyEventHandler watches the keys on their
 * way to the focused field, decides from the keys held down whether a press counts, and queues the
 * command for a later turn of the event loop. Tests therefore press keys first and drain the loop
 * before they look at what was sent. The last test covers ContestInputHandler, which keeps the
 * entry fields' values and sends its control codes with the same delay.
 */
#include "contest_run/key_event_handler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "common/manual_scheduler.h"
#include "contest_run/contest_input_handler.h"
#include "support/key_input.h"

namespace voxpile {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A window with a focused entry field, and a handler recording what it sends.
class KeyEventHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    field_ = new QLineEdit(&window_);
    layout->addWidget(field_);
    window_.show();
    QApplication::setActiveWindow(&window_);
    field_->setFocus();
    // Works off the events of showing and focusing the window before a handler exists, so they
    // can't mix with a test's keys.
    ManualScheduler::drainEvents();
    makeHandler(defaultFunctionKeysMap());
  }

  // Replaces the handler and with it the record of held keys. Both streams write to the one list,
  // so the order between commands and field switches can be checked too; a field switch appears as
  // "switch".
  void makeHandler(FunctionKeyMap map) {
    handler_ = std::make_unique<KeyEventHandler>(std::move(map));
    QObject::connect(handler_.get(), &KeyEventHandler::operationEventStream,
                     [this](OperationEvent e) { sent_.append(operationEventName(e)); });
    QObject::connect(handler_.get(), &KeyEventHandler::inputAreaEventStream,
                     [this](InputAreaEvent) { sent_.append("switch"); });
    handler_->install();
  }

  // Delivers what is queued and empties the list, so a second call returns only what came after
  // the first.
  QStringList drained() {
    ManualScheduler::drainEvents();
    return std::exchange(sent_, {});
  }

  QWidget window_;
  QLineEdit* field_ = nullptr;
  KeyInput keys_{window_};
  std::unique_ptr<KeyEventHandler> handler_;
  QStringList sent_;
};

// One step of a key sequence: press (+), release (-) or auto-repeated press (r) of a key.
struct Step {
  char action;
  int key;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
};

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<const char*> sent;
};

// Function keys share one latch: a press sets it, and the release of either key frees it. In the
// second case F1 sends cq, F2 is ignored, and letting F2 go frees the latch, so F3 sends tu
// although F1 is still down. Enter, Escape, semicolon and space instead need to be the only key
// held. That is why a Control whose release was lost blocks Enter until Control is pressed and
// released again.
TEST_F(KeyEventHandlerTest, KeySequencesSendTheirCommands) {
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const SequenceCase cases[] = {
      {"each function key alone",
       {{'+', Qt::Key_F1}, {'-', Qt::Key_F1}, {'+', Qt::Key_F5}, {'-', Qt::Key_F5},
        {'+', Qt::Key_F8}, {'-', Qt::Key_F8}},
       {"cq", "hisCall", "nil"}},
      {"a second function key while the first is held sends nothing",
       {{'+', Qt::Key_F1}, {'+', Qt::Key_F2}, {'-', Qt::Key_F2}, {'+', Qt::Key_F3},
        {'-', Qt::Key_F3}, {'-', Qt::Key_F1}},
       {"cq", "tu"}},
      {"releasing the first held key also frees the latch",
       {{'+', Qt::Key_F1}, {'+', Qt::Key_F2}, {'-', Qt::Key_F1}, {'+', Qt::Key_F7},
        {'-', Qt::Key_F7}, {'-', Qt::Key_F2}},
       {"cq", "agn"}},
      {"holding a function key down sends it once",
       {{'+', Qt::Key_F1}, {'r', Qt::Key_F1}, {'r', Qt::Key_F1}, {'r', Qt::Key_F1},
        {'-', Qt::Key_F1}},
       {"cq"}},
      {"function keys need not be alone",
       {{'+', Qt::Key_Shift}, {'+', Qt::Key_F2, shift}, {'-', Qt::Key_F2, shift},
        {'-', Qt::Key_Shift}},
       {"exch"}},
      {"Enter, Escape, semicolon and space alone",
       {{'+', Qt::Key_Return}, {'-', Qt::Key_Return}, {'+', Qt::Key_Escape},
        {'-', Qt::Key_Escape}, {'+', Qt::Key_Semicolon}, {'-', Qt::Key_Semicolon},
        {'+', Qt::Key_Space}, {'-', Qt::Key_Space}, {'+', Qt::Key_Enter}, {'-', Qt::Key_Enter}},
       {"submit", "cancel", "hisCallAndMyExchange", "switch", "submit"}},
      {"with Shift held they send nothing",
       {{'+', Qt::Key_Shift}, {'+', Qt::Key_Return, shift}, {'-', Qt::Key_Return, shift},
        {'+', Qt::Key_Escape, shift}, {'-', Qt::Key_Escape, shift},
        {'+', Qt::Key_Semicolon, shift}, {'-', Qt::Key_Semicolon, shift},
        {'+', Qt::Key_Space, shift}, {'-', Qt::Key_Space, shift}, {'-', Qt::Key_Shift},
        {'+', Qt::Key_Return}, {'-', Qt::Key_Return}},
       {"submit"}},
      {"nor while a letter is held",
       {{'+', Qt::Key_A}, {'+', Qt::Key_Return}, {'-', Qt::Key_Return}, {'-', Qt::Key_A}},
       {}},
      {"a lost key release blocks the alone check until that key goes up",
       {{'+', Qt::Key_Control}, {'+', Qt::Key_Return}, {'-', Qt::Key_Return},
        {'+', Qt::Key_Control}, {'-', Qt::Key_Control}, {'+', Qt::Key_Return},
        {'-', Qt::Key_Return}},
       {"submit"}},
      {"auto-repeated Enter sends once",
       {{'+', Qt::Key_Return}, {'r', Qt::Key_Return}, {'r', Qt::Key_Return},
        {'-', Qt::Key_Return}},
       {"submit"}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new handler for each case, so a key left down by one sequence can't block the next.
    makeHandler(defaultFunctionKeysMap());
    for (const Step& step : c.steps) {
      switch (step.action) {
        case '+':
          keys_.press(step.key, step.mods);
          break;
        case 'r':
          keys_.press(step.key, step.mods, {}, /*autoRepeat=*/true);
          break;
        default:
          keys_.release(step.key, step.mods);
          break;
      }
    }
    QStringList expected;
    for (const char* s : c.sent) expected.append(QString::fromLatin1(s));
    EXPECT_EQ(drained(), expected);
  }
}

TEST_F(KeyEventHandlerTest, CommandsArriveOnALaterTurnOfTheLoopAndKeysStillReachTheField) {
  keys_.type(QStringLiteral("K1"));
  keys_.tap(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  keys_.tap(Qt::Key_F1);
  EXPECT_THAT(sent_, IsEmpty()) << "nothing is sent inside the key event";
  EXPECT_THAT(drained(), ElementsAre("switch", "cq"));
  EXPECT_EQ(field_->text(), QStringLiteral("K1 ")) << "the filter never consumes a key";
}

TEST_F(KeyEventHandlerTest, ABoundKeyFollowsTheMapAndAnUnboundOneSendsNothing) {
  // F1 and F9 aren't in this map and send nothing, although F1 has a command in the default row.
  // F8 sends cq here, so the command depends on the map and not on the key.
  makeHandler(FunctionKeyMap{{Qt::Key_F3, OperationEvent::Tu}, {Qt::Key_F8, OperationEvent::Cq}});
  for (int key : {Qt::Key_F1, Qt::Key_F3, Qt::Key_F8, Qt::Key_F9}) keys_.tap(key);
  EXPECT_THAT(drained(), ElementsAre("tu", "cq"));
}

TEST_F(KeyEventHandlerTest, AfterRemoveKeysNoLongerArriveAndInstallAgainResumes) {
  // Removing twice and installing twice must both be harmless. A filter installed in duplicate
  // would send submit two times for one Enter.
  handler_->remove();
  handler_->remove();
  keys_.tap(Qt::Key_F1);
  keys_.tap(Qt::Key_Return);
  EXPECT_THAT(drained(), IsEmpty());
  handler_->install();
  handler_->install();
  keys_.tap(Qt::Key_Return);
  EXPECT_THAT(drained(), ElementsAre("submit")) << "installed once, heard once";
}

TEST_F(KeyEventHandlerTest, ACommandQueuedBeforeTheHandlerIsDestroyedIsDropped) {
  // The command is still waiting in the event loop when the handler is destroyed; it must be
  // dropped with it and not be delivered afterwards.
  keys_.tap(Qt::Key_F1);
  handler_.reset();
  EXPECT_THAT(drained(), IsEmpty());
  keys_.tap(Qt::Key_F1);  // the filter went away with the handler
  ManualScheduler::drainEvents();
}

// Sent in order: 10001 for each of the two RST fills, 10003 for the field switch and 10002 for
// each of the two clears. The plain setters send no code, not even setRstFilled(true), which only
// changes the flag.
TEST(ContestInputHandlerTest, EveryCallSendsItsCodeAndClearEmptiesTheFields) {
  ContestInputHandler input;
  std::vector<int> codes;
  input.onRstFilled();  // kept until the entry area listens
  input.setHisCall(QStringLiteral("K1ABC"));
  input.setExchange(QStringLiteral("15"));
  // The listener comes after the first onRstFilled(), whose code was kept and arrives ahead of the
  // others.
  input.inputControlStream().listen([&](const int& code) { codes.push_back(code); });
  input.onRstFilled();
  EXPECT_TRUE(input.isRstFilled());
  input.onSwitchCallsignAndExchange();
  EXPECT_TRUE(input.isRstFilled()) << "switching fields leaves RST alone";
  EXPECT_EQ(input.hisCall(), QStringLiteral("K1ABC"));
  input.clear();
  EXPECT_EQ(input.hisCall(), QString());
  EXPECT_EQ(input.exchange(), QString());
  EXPECT_FALSE(input.isRstFilled());
  // The fields are already empty, but a clear still sends its code.
  input.clear();
  input.setRstFilled(true);
  EXPECT_TRUE(input.isRstFilled());
  EXPECT_TRUE(codes.empty()) << "codes arrive on a later turn of the loop";
  ManualScheduler::drainEvents();
  EXPECT_THAT(codes, ElementsAreArray({10001, 10001, 10003, 10002, 10002}));
}

}  // namespace
}  // namespace voxpile
