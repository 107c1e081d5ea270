/*
 * Builds a popup menu from the log format table and hands each choice to the caller's callbacks,
 * with the session entry present only when its callback is set.
 */
#include "ui/review/export_menu.h"

#include <QMenu>
#include <QPushButton>

namespace voxpile {

QMenu* addExportMenu(QPushButton& button, std::function<void(const LogFormat& format)> chosen,
                     std::function<void()> sessionChosen) {
  auto* menu = new QMenu(&button);
  menu->setObjectName(QStringLiteral("exportMenu"));
  for (const LogFormat& format : logFormats()) {
    QAction* entry = menu->addAction(format.menuLabel.toString());
    // The handler keeps this pointer for as long as the menu lives, so the format table must stay
    // in place that long.
    const LogFormat* row = &format;
    QObject::connect(entry, &QAction::triggered, menu, [chosen, row] { chosen(*row); });
  }
  if (sessionChosen) {
    menu->addSeparator();
    QAction* entry = menu->addAction(kExportSessionLabel.toString());
    entry->setObjectName(QStringLiteral("exportSession"));
    entry->setToolTip(QStringLiteral("A file anyone can check with voxpile --verify"));
    QObject::connect(entry, &QAction::triggered, menu, [sessionChosen] { sessionChosen(); });
  }
  QObject::connect(&button, &QPushButton::clicked, menu, [menu, &button] {
    menu->popup(button.mapToGlobal(QPoint(0, button.height())));
  });
  return menu;
}

}  // namespace voxpile
