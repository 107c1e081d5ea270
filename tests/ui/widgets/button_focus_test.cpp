// Buttons of every kind keep the room of their label when they take the focus: the focus ring is
// drawn in a border that is there all along, so no label loses a letter to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "ui/widgets/themed_application.h"

namespace voxpile {
namespace {

QRect labelRoom(QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

TEST(ButtonFocus, TheFocusRingTakesNoRoomFromTheLabelOfAnyKindOfButton) {
  const ThemedApplication themed;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  QList<QPushButton*> buttons;
  for (const char* variant : {"", "filled", "tonal", "text"}) {
    auto* button = new QPushButton(QStringLiteral("Customize function keys"), &window);
    if (*variant != '\0') button->setProperty("variant", QString::fromLatin1(variant));
    button->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(button);
    buttons.append(button);
  }
  window.show();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  for (QPushButton* button : buttons) {
    const QRect before = labelRoom(*button);
    button->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(button->hasFocus());
    button->style()->unpolish(button);
    button->style()->polish(button);
    EXPECT_EQ(labelRoom(*button).width(), before.width())
        << button->property("variant").toString().toStdString();
  }
}

}  // namespace
}  // namespace voxpile
