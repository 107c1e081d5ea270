// Using dropdowns and entry fields the way a person does, for widget tests.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace voxpile {

// Picks the entry shown as `text` the way a user does: opens the list and clicks the entry.
// False when the dropdown has no such entry or would not open.
inline bool choose(QComboBox& dropdown, const QString& text) {
  const int index = dropdown.findText(text);
  if (index < 0 || !dropdown.isEnabled()) return false;
  dropdown.showPopup();
  QAbstractItemView* list = dropdown.view();
  if (!list->isVisible()) return false;
  const QModelIndex item = list->model()->index(index, dropdown.modelColumn());
  list->scrollTo(item);
  const QPoint centre = list->visualRect(item).center();
  QTest::mouseMove(list->viewport(), centre);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
  QApplication::processEvents();
  return dropdown.currentIndex() == index;
}

// Selects everything in `field` and types `text` over it, key by key.
inline void retype(QLineEdit& field, const QString& text) {
  field.setFocus();
  field.selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(&field, Qt::Key_Backspace);
  } else {
    QTest::keyClicks(&field, text);
  }
}

}  // namespace voxpile
