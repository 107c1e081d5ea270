/*
 * Checks how the operator's stored key bindings become the map from function keys to commands. The
 * settings hold one key name per action; functionKeysFromSettings() goes through the actions in
 * their fixed order, turns each name into a key and leaves out the names it can't use. If nothing
 * usable remains, the default row takes its place. The last tests pin the key names, ids and
 * labels that this rests on.
 */
#include "contest_run/function_keys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/manual_scheduler.h"
#include "settings/app_settings.h"
#include "support/temp_settings.h"

namespace voxpile {
namespace {

using Binding = FunctionKeyMap::Binding;
using ::testing::ElementsAre;

class FunctionKeysTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler_;
  TempSettings temp_{scheduler_};
  AppSettings& settings_ = temp_.settings();
};

// The function-key row every contest logger shares: F1 CQ ... F8 NIL.
const QList<Binding> kContestRow{
    {Qt::Key_F1, OperationEvent::Cq},     {Qt::Key_F2, OperationEvent::Exch},
    {Qt::Key_F3, OperationEvent::Tu},     {Qt::Key_F4, OperationEvent::MyCall},
    {Qt::Key_F5, OperationEvent::HisCall}, {Qt::Key_F6, OperationEvent::B4},
    {Qt::Key_F7, OperationEvent::Agn},    {Qt::Key_F8, OperationEvent::Nil},
};

TEST_F(FunctionKeysTest, WithoutStoredBindingsF1ToF8SendTheEightCommands) {
  EXPECT_EQ(functionKeysFromSettings(settings_).bindings(), kContestRow);
  EXPECT_EQ(defaultFunctionKeysMap().bindings(), kContestRow);
}

TEST_F(FunctionKeysTest, AnUnusableBindingLeavesOnlyThatActionWithoutAKey) {
  // Names are matched exactly: another case, a space at either end or a key outside F1 to F8 makes
  // the binding unusable. CQ then has no key at all; it doesn't fall back to F1.
  for (const char* stored : {"F9", "f1", "", " F1", "F1 ", "Enter"}) {
    SCOPED_TRACE(stored);
    settings_.setKeyBinding(QStringLiteral("cq"), QString::fromLatin1(stored));
    QList<Binding> expected = kContestRow.mid(1);
    EXPECT_EQ(functionKeysFromSettings(settings_).bindings(), expected);
  }
}

// CQ comes first and puts F3 at the front of the map; TU then finds F3 taken and replaces the
// command in place. F1 is left without an action, so eight actions give seven bindings.
TEST_F(FunctionKeysTest, TwoActionsOnOneKeyGiveItTheLaterActionInTheFirstPosition) {
  settings_.setKeyBinding(QStringLiteral("cq"), QStringLiteral("F3"));
  settings_.setKeyBinding(QStringLiteral("tu"), QStringLiteral("F3"));
  const FunctionKeyMap map = functionKeysFromSettings(settings_);
  EXPECT_EQ(map.find(Qt::Key_F3), OperationEvent::Tu);
  EXPECT_EQ(map.find(Qt::Key_F1), std::nullopt);
  ASSERT_FALSE(map.isEmpty());
  EXPECT_EQ(map.bindings().first(), (Binding{Qt::Key_F3, OperationEvent::Tu}));
  EXPECT_EQ(map.bindings().size(), 7);
}

// F12 can't be used, so every action drops out. Only this case brings the defaults back; a single
// good binding would keep the map as stored.
TEST_F(FunctionKeysTest, WhenNoBindingIsUsableTheDefaultRowApplies) {
  for (const QString& id : AppSettings::keyBindingActionIds()) {
    settings_.setKeyBinding(id, QStringLiteral("F12"));
  }
  EXPECT_EQ(functionKeysFromSettings(settings_).bindings(), kContestRow);
}

TEST(LogicalFunctionKeyTest, OnlyExactNamesF1ToF8AreFunctionKeys) {
  EXPECT_EQ(logicalFunctionKey(QStringLiteral("F1")), Qt::Key_F1);
  EXPECT_EQ(logicalFunctionKey(QStringLiteral("F8")), Qt::Key_F8);
  for (const char* name : {"F0", "F9", "F10", "f2", "F", "", "1", "FF"}) {
    EXPECT_EQ(logicalFunctionKey(QString::fromLatin1(name)), std::nullopt) << name;
  }
}

TEST(OperationActionTest, IdsLabelsAndDefaultKeysOfTheEightActions) {
  QStringList rows;
  for (OperationAction action : kOperationActions) {
    rows.append(operationActionId(action) + QLatin1Char(' ') + operationActionLabel(action) +
                QLatin1Char(' ') + operationActionDefaultKey(action));
  }
  EXPECT_THAT(rows, ElementsAre("cq CQ F1", "exchange EXCH F2", "tu TU F3", "my-call <my> F4",
                                "his-call <his> F5", "before B4 F6", "again AGN F7",
                                "no-copy NIL F8"));
  // These commands have no function key among the eight actions, and asking for their label gives
  // an empty string.
  for (OperationEvent unlabelled :
       {OperationEvent::Submit, OperationEvent::Cancel, OperationEvent::HisCallAndMyExchange}) {
    EXPECT_EQ(operationEventLabel(unlabelled), QString());
  }
}

}  // namespace
}  // namespace voxpile
