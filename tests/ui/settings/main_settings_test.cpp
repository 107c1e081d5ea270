// The settings column: the contest and station cards, the lock while a session runs, following
// changes stored elsewhere, and how the column looks in the training screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

#include "contest_type/contest_registry.h"
#include "contest_type/station_exchange_settings.h"
#include "ui/settings/band_conditions_setting.h"
#include "ui/settings/setting_item.h"
#include "ui/settings/settings_column_fixture.h"
#include "ui/widgets/themed_application.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

// The colour the label of `control`'s outlined field is written in, to 8 bits a channel.
QRgb fieldLabelColour(QWidget& control) {
  auto* label = control.parentWidget()->findChild<QLabel*>(u"outlinedFieldLabel"_s);
  return label == nullptr ? 0 : label->palette().color(QPalette::WindowText).rgba();
}

class MainSettingsTest : public ::testing::Test {
 protected:
  Dropdown& contestName() { return screen.contestCard().nameDropdown(); }
  QString exchangeLabel() { return screen.contestCard().exchangeField().text(); }
  QString storedExchange(const QString& contestId, const QString& key) {
    return stationExchangeConfig(screen.s.settings, contestId)[key].value_or(u"<absent>"_s);
  }

  SettingsScreen screen;
};

TEST_F(MainSettingsTest, FourCardsInOrderInTheSettingsArea) {
  QStringList titles;
  for (SettingItem* card : screen.column->cards()) titles.append(card->title());
  EXPECT_EQ(titles, (QStringList{u"Contest"_s, u"Station"_s, u"Options"_s, u"Band conditions"_s,
                                 u"Diagnostics"_s}));
  EXPECT_EQ(screen.column->width(), MainPage::kSettingsWidth);
  EXPECT_TRUE(screen.page->area(MainPageArea::Settings)->isAncestorOf(screen.column));
}

TEST_F(MainSettingsTest, ContestDropdownShowsTheStoredContestOrCqWpx) {
  // Nothing stored: CQ WPX, with its serial-number exchange and no station exchange inputs.
  EXPECT_EQ(contestName().currentText(), u"CQ WPX"_s);
  EXPECT_EQ(exchangeLabel(), u"59 #"_s);
  EXPECT_TRUE(screen.exchangeLabels().isEmpty());

  screen.s.settings.setContestId(u"NO-SUCH-CONTEST"_s);
  screen.rebuildColumn();
  EXPECT_EQ(contestName().currentText(), u"CQ WPX"_s);

  QStringList entries;
  for (int i = 0; i < contestName().count(); ++i) entries.append(contestName().itemText(i));
  EXPECT_EQ(entries, (QStringList{u"CQ WPX"_s, u"CQ WW"_s, u"ARRL DX"_s, u"IARU HF"_s, u"JIDX"_s}));
}

// Each contest, chosen in the dropdown with the station W1AW (Connecticut: CQ zone 5, ITU zone 8):
// its id is stored, its exchange label shown, and the station card shows its own exchange.
TEST_F(MainSettingsTest, ChoosingAContestStoresItAndShowsItsStationExchange) {
  struct Case {
    QString name;
    QString id;
    QString exchange;
    QStringList inputs;
    QStringList values;
  };
  const Case cases[] = {
      {u"CQ WW"_s, u"CQ-WW-SSB"_s, u"59 Zone"_s, {u"CQ Zone"_s}, {u"5"_s}},
      {u"ARRL DX"_s,
       u"ARRL-DX"_s,
       u"59 State/Province (W/VE) / 59 Power (DX)"_s,
       {u"State/Province"_s},
       {u""_s}},
      {u"IARU HF"_s, u"IARU-HF"_s, u"59 ITU Zone"_s, {u"ITU Zone"_s}, {u"8"_s}},
      {u"JIDX"_s, u"JIDX-SSB"_s, u"59 Prefecture / CQ Zone"_s, {u"CQ Zone"_s}, {u"5"_s}},
      {u"CQ WPX"_s, u"CQ-WPX"_s, u"59 #"_s, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    ASSERT_TRUE(choose(contestName(), c.name));
    EXPECT_EQ(screen.s.settings.contestId(), c.id);
    EXPECT_EQ(exchangeLabel(), c.exchange);
    EXPECT_EQ(screen.exchangeLabels(), c.inputs);
    QStringList values;
    for (auto* input : screen.stationCard().exchangeInputs())
      values.append(input->lineEdit().text());
    EXPECT_EQ(values, c.values);
  }
}

TEST_F(MainSettingsTest, CallsignIsUpperCasedFilteredLimitedAndStored) {
  FormattedLineEdit& call = screen.callsign();
  EXPECT_EQ(call.text(), u"W1AW"_s);
  EXPECT_EQ(QFontInfo(call.font()).family(), u"Iosevka"_s);
  retype(call, u"dl1-ab c/p"_s);
  EXPECT_EQ(call.text(), u"DL1ABC/P"_s);
  EXPECT_EQ(screen.s.settings.stationCallsign(), u"DL1ABC/P"_s);
  retype(call, u"ABCDEFGHIJKLMNOPQ"_s);
  EXPECT_EQ(call.text(), u"ABCDEFGHIJKLMNO"_s);  // 15 characters at most
  EXPECT_EQ(screen.s.settings.stationCallsign(), u"ABCDEFGHIJKLMNO"_s);
}

// A value derived from the callsign follows it as it is typed; a stored value stays.
TEST_F(MainSettingsTest, DerivedExchangeValuesFollowTheCallsignAsItIsTyped) {
  ASSERT_TRUE(choose(contestName(), u"CQ WW"_s));
  auto* zone = screen.exchangeInput(u"CQ Zone"_s);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->lineEdit().text(), u"5"_s);
  EXPECT_EQ(zone->outlined().helperText(), u"Default from callsign"_s);

  retype(screen.callsign(), u"DL1ABC"_s);  // Germany: CQ zone 14
  zone = screen.exchangeInput(u"CQ Zone"_s);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->lineEdit().text(), u"14"_s);
  retype(screen.callsign(), u"JA1XX"_s);  // Japan: CQ zone 25
  EXPECT_EQ(screen.exchangeInput(u"CQ Zone"_s)->lineEdit().text(), u"25"_s);

  // A value of its own is stored and kept whatever the callsign.
  retype(screen.exchangeInput(u"CQ Zone"_s)->lineEdit(), u"3"_s);
  EXPECT_EQ(storedExchange(u"CQ-WW-SSB"_s, u"cqZone"_s), u"3"_s);
  retype(screen.callsign(), u"W1AW"_s);
  zone = screen.exchangeInput(u"CQ Zone"_s);
  EXPECT_EQ(zone->lineEdit().text(), u"3"_s);
  EXPECT_EQ(zone->outlined().helperText(), std::nullopt);

  // Cleared, the value counts as absent: the next input shows the derived value again.
  retype(zone->lineEdit(), QString());
  EXPECT_EQ(zone->lineEdit().text(), QString());
  EXPECT_EQ(storedExchange(u"CQ-WW-SSB"_s, u"cqZone"_s), u"<absent>"_s);
  screen.rebuildColumn();
  zone = screen.exchangeInput(u"CQ Zone"_s);
  EXPECT_EQ(zone->lineEdit().text(), u"5"_s);
  EXPECT_EQ(zone->outlined().helperText(), u"Default from callsign"_s);
}

TEST_F(MainSettingsTest, ExchangeInputsAdmitTheirCharactersUpToEight) {
  // ARRL DX: a US station sends its state, a DX station its power.
  ASSERT_TRUE(choose(contestName(), u"ARRL DX"_s));
  auto* state = screen.exchangeInput(u"State/Province"_s);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->outlined().helperText(), u"Two-letter state or province code"_s);
  retype(state->lineEdit(), u"c-t"_s);
  EXPECT_EQ(state->lineEdit().text(), u"CT"_s);
  EXPECT_EQ(storedExchange(u"ARRL-DX"_s, u"stateProvince"_s), u"CT"_s);

  retype(screen.callsign(), u"DL1ABC"_s);
  EXPECT_EQ(screen.exchangeLabels(), QStringList{u"Power"_s});
  FormattedLineEdit& power = screen.exchangeInput(u"Power"_s)->lineEdit();
  EXPECT_TRUE(power.inputMethodHints().testFlag(Qt::ImhDigitsOnly));
  retype(power, u"1k"_s);  // a letter in a number changes nothing
  EXPECT_EQ(power.text(), u"1"_s);
  QTest::keyClicks(&power, u"234567890"_s);  // the ninth character is refused
  EXPECT_EQ(power.text(), u"12345678"_s);
  EXPECT_EQ(storedExchange(u"ARRL-DX"_s, u"power"_s), u"12345678"_s);
  // The other contest's stored values are untouched.
  EXPECT_EQ(storedExchange(u"ARRL-DX"_s, u"stateProvince"_s), u"CT"_s);
}

// While a session runs nothing in the column takes the focus, and every control that shapes the
// next session is disabled; stopping gives everything back unchanged.
TEST_F(MainSettingsTest, TabWalksTheColumnTopToBottomAndScrollsEachControlIntoView) {
  screen.s.settings.setContestId(u"IARU-HF"_s);  // its ITU Zone field sits under Callsign
  screen.rebuildColumn();
  screen.settle();
  QWidget* column = screen.column->widget();
  screen.contestCard().nameDropdown().setFocus();
  ASSERT_TRUE(screen.settle([&] { return screen.contestCard().nameDropdown().hasFocus(); }));
  QPoint previous(-1, -1);
  QStringList walked;
  for (int step = 0; step < 40; ++step) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !column->isAncestorOf(focused)) break;
    const QPoint at = focused->mapTo(column, QPoint(0, 0));
    EXPECT_TRUE(at.y() > previous.y() || (at.y() == previous.y() && at.x() > previous.x()))
        << walked.join(u" > "_s).toStdString() << " > " << focused->objectName().toStdString();
    // In view: the viewport shows the control.
    const QRect inViewport(focused->mapTo(screen.column->viewport(), QPoint(0, 0)),
                           focused->size());
    EXPECT_TRUE(screen.column->viewport()->rect().intersects(inViewport))
        << focused->objectName().toStdString();
    walked.append(focused->objectName());
    previous = at;
    QTest::keyClick(focused, Qt::Key_Tab);
    screen.settle();
  }
  // It went all the way down, through the exchange field and the volume slider.
  EXPECT_GE(walked.size(), 10) << walked.join(u" > "_s).toStdString();
}

TEST_F(MainSettingsTest, ARunningSessionLocksTheColumnAndStoppingReleasesIt) {
  screen.s.settings.setContestDuration(10);
  screen.s.settings.setContestId(u"CQ-WW-SSB"_s);
  screen.rebuildColumn();
  screen.callsign().setFocus();
  ASSERT_TRUE(screen.callsign().hasFocus());

  screen.pressRun();
  ASSERT_TRUE(screen.manager.isContestRunning());
  EXPECT_FALSE(screen.column->isAncestorOf(QApplication::focusWidget()));
  for (QWidget* widget : screen.column->findChildren<QWidget*>()) {
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus)
        << widget->metaObject()->className() << " " << widget->objectName().toStdString();
  }
  OptionsSetting& options = screen.options();
  QList<QWidget*> locked = {&screen.contestCard().nameDropdown(),
                                  &screen.contestCard().exchangeField(),
                                  &screen.callsign(),
                                  &screen.exchangeInput(u"CQ Zone"_s)->lineEdit(),
                                  &options.modeDropdown(),
                                  &options.durationField(),
                                  &options.difficultyDropdown(),
                                  &options.phonicDropdown(),
                                  &options.volumeSlider().slider(),
                                  &options.keyBindingsButton(),
                                  &options.practiceSeedButton()};
  for (SwitchRow* row : screen.column->bandConditionsSetting().rows()) locked.append(row);
  for (QWidget* widget : locked)
    EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
  // The labels of the locked fields are dimmed with them.
  QColor dimmed = theme::kOnSurface;
  dimmed.setAlphaF(0.38f);
  EXPECT_EQ(fieldLabelColour(screen.callsign()), dimmed.rgba());
  EXPECT_EQ(fieldLabelColour(options.modeDropdown()), dimmed.rgba());
  // Typing at the locked callsign changes nothing.
  QTest::keyClicks(&screen.callsign(), u"XX"_s);
  EXPECT_EQ(screen.s.settings.stationCallsign(), u"W1AW"_s);

  // What stays usable: past sessions, progress, verbose logging and the diagnostics buttons.
  EXPECT_TRUE(options.pastSessionsButton().isEnabled());
  int pastSessions = 0;
  QObject::connect(screen.column, &MainSettings::pastSessionsRequested, [&] { ++pastSessions; });
  QTest::mouseClick(&options.pastSessionsButton(), Qt::LeftButton);
  EXPECT_EQ(pastSessions, 1);
  EXPECT_TRUE(options.progressButton().isEnabled());
  int progress = 0;
  QObject::connect(screen.column, &MainSettings::progressRequested, [&] { ++progress; });
  QTest::mouseClick(&options.progressButton(), Qt::LeftButton);
  EXPECT_EQ(progress, 1);
  SwitchRow& verbose = screen.diagnostics().verboseRow();
  QTest::mouseClick(verbose.switchButton(), Qt::LeftButton);
  EXPECT_TRUE(screen.s.settings.verboseLogging());
  EXPECT_FALSE(screen.column->isAncestorOf(QApplication::focusWidget()));
  EXPECT_TRUE(screen.diagnostics().copyButton().isEnabled());
  EXPECT_TRUE(screen.diagnostics().exportButton().isEnabled());
  screen.s.settings.setVerboseLogging(false);

  screen.pressStop();
  for (QWidget* widget : locked)
    EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
  EXPECT_EQ(fieldLabelColour(screen.callsign()), theme::kOnSurfaceVariant.rgba());
  EXPECT_EQ(fieldLabelColour(options.modeDropdown()), theme::kOnSurfaceVariant.rgba());
  EXPECT_EQ(screen.callsign().focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(screen.callsign().text(), u"W1AW"_s);
  EXPECT_EQ(contestName().currentText(), u"CQ WW"_s);
  EXPECT_EQ(screen.exchangeInput(u"CQ Zone"_s)->lineEdit().text(), u"5"_s);
  retype(screen.callsign(), u"K1ABC"_s);
  EXPECT_EQ(screen.s.settings.stationCallsign(), u"K1ABC"_s);
}

// "Replay this session" and the past sessions dialog store the contest, mode, difficulty and
// seeds elsewhere; the column shows them at once.
// The wheel turned over a control without the focus is left to the column, which scrolls; it
// changes neither the volume nor a dropdown's choice.
TEST_F(MainSettingsTest, TheWheelMovesOnlyAControlThatHasTheFocus) {
  screen.s.settings.setAudioVolume(0.6);
  screen.s.settings.setContestId(u"CQ-WW-SSB"_s);
  QSlider& slider = screen.options().volumeSlider().slider();
  const auto wheelDown = [](QWidget& over) {
    const QPointF at(over.width() / 2.0, over.height() / 2.0);
    QWheelEvent event(at, over.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&over, &event);
    return event.isAccepted();
  };

  for (QWidget* control : {static_cast<QWidget*>(&slider), static_cast<QWidget*>(&contestName())}) {
    EXPECT_FALSE(wheelDown(*control)) << control->metaObject()->className();
  }
  EXPECT_DOUBLE_EQ(screen.s.settings.audioVolume(), 0.6);
  EXPECT_EQ(screen.s.settings.contestId(), u"CQ-WW-SSB"_s);

  slider.setFocus();
  EXPECT_TRUE(wheelDown(slider));
  EXPECT_NE(screen.s.settings.audioVolume(), 0.6);
}

TEST_F(MainSettingsTest, ChangesStoredElsewhereShowAtOnce) {
  ASSERT_TRUE(choose(contestName(), u"CQ WW"_s));
  AppSettings elsewhere(screen.s.store());
  elsewhere.setContestId(u"IARU-HF"_s);
  elsewhere.setContestModeId(u"pileup"_s);
  elsewhere.setDifficultyId(u"advanced"_s);
  elsewhere.setQuestionSeed(42);
  elsewhere.setAudioSeed(7);
  elsewhere.setContestDuration(30);
  elsewhere.setAudioVolume(0.5);
  elsewhere.setPhonicTypeIndex(1);
  elsewhere.setVerboseLogging(true);
  elsewhere.setStationCallsign(u"JA1XX"_s);
  setStationExchangeValue(elsewhere, u"IARU-HF"_s, u"ituZone"_s, u"45"_s);
  screen.settle();

  OptionsSetting& options = screen.options();
  EXPECT_EQ(contestName().currentText(), u"IARU HF"_s);
  EXPECT_EQ(exchangeLabel(), u"59 ITU Zone"_s);
  EXPECT_EQ(screen.callsign().text(), u"JA1XX"_s);
  EXPECT_EQ(screen.exchangeInput(u"ITU Zone"_s)->lineEdit().text(), u"45"_s);
  EXPECT_EQ(options.modeDropdown().currentText(), u"Pile-up"_s);
  EXPECT_EQ(options.difficultyDropdown().currentText(), u"Advanced"_s);
  EXPECT_EQ(options.phonicDropdown().currentText(), u"Location"_s);
  EXPECT_EQ(options.durationField().text(), u"30"_s);
  EXPECT_DOUBLE_EQ(options.volumeSlider().volume(), 0.5);
  EXPECT_EQ(options.practiceSeedButton().text(), u"Practice seed: q42 / a7"_s);
  EXPECT_TRUE(screen.diagnostics().verboseRow().isChecked());
  screen.s.settings.setVerboseLogging(false);

  // The column's own edits are not undone by the refresh they cause.
  retype(options.durationField(), QString());
  screen.settle();
  EXPECT_EQ(options.durationField().text(), QString());
  EXPECT_EQ(screen.s.settings.contestDuration(), 0);
  retype(screen.exchangeInput(u"ITU Zone"_s)->lineEdit(), QString());
  screen.settle();
  EXPECT_EQ(screen.exchangeInput(u"ITU Zone"_s)->lineEdit().text(), QString());
}

// The whole training screen at 1280 x 720 with the column in place, in the program's look. Set
// VOXPILE_SCREENSHOT_DIR to keep the pictures.
TEST(TrainingScreenPicture, TheTrainingScreenWithTheColumn) {
  SettingsScreen screen;
  screen.s.settings.setContestId(u"ARRL-DX"_s);
  screen.s.settings.setContestDuration(30);
  screen.s.settings.setQuestionSeed(42);
  setStationExchangeValue(screen.s.settings, u"ARRL-DX"_s, u"stateProvince"_s, u"CT"_s);
  screen.rebuildColumn();
  screen.settle();
  const QImage idle = screen.page->grab().toImage();
  ASSERT_EQ(idle.size(), QSize(1280, 720) * screen.page->devicePixelRatioF());
  // The column's cards are drawn in the card colour inside the settings area.
  const QRect area(screen.column->mapTo(screen.page, QPoint(0, 0)), screen.column->size());
  const QPoint inCard = screen.column->cards().first()->mapTo(screen.page, QPoint(6, 6));
  EXPECT_TRUE(area.contains(inCard));
  EXPECT_EQ(idle.pixelColor(inCard), theme::kSurfaceContainerHighest);

  screen.pressRun();
  ASSERT_TRUE(screen.manager.isContestRunning());
  ThemedApplication::keepPicture(*screen.page, u"training-screen-running"_s);
  screen.column->verticalScrollBar()->setValue(screen.column->verticalScrollBar()->maximum());
  screen.settle();
  ThemedApplication::keepPicture(*screen.page, u"training-screen-running-scrolled"_s);
  screen.pressStop();
  screen.column->verticalScrollBar()->setValue(screen.column->verticalScrollBar()->maximum());
  screen.settle();
  ThemedApplication::keepPicture(*screen.page, u"training-screen-scrolled"_s);
  screen.column->verticalScrollBar()->setValue(0);
  screen.settle();
  ThemedApplication::keepPicture(*screen.page, u"training-screen"_s);
}

}  // namespace
}  // namespace voxpile
