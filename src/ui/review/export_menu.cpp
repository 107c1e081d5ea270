/*
 * Builds a button's menu from the log format table and wires its entries to one callback.
 */
#include "ui/review/export_menu.h"

#include <QMenu>
#include <QPushButton>

namespace voxpile {

QMenu* addExportMenu(QPushButton& button, std::function<void(const LogFormat& format)> chosen) {
  auto* menu = new QMenu(&button);
  menu->setObjectName(QStringLiteral("exportMenu"));
  for (const LogFormat& format : logFormats()) {
    QAction* entry = menu->addAction(format.menuLabel.toString());
    // Only a pointer is kept, so the objects logFormats() gives must outlive the menu; `chosen` is
    // copied into each connection.
    const LogFormat* row = &format;
    QObject::connect(entry, &QAction::triggered, menu, [chosen, row] { chosen(*row); });
  }
  QObject::connect(&button, &QPushButton::clicked, menu, [menu, &button] {
    menu->popup(button.mapToGlobal(QPoint(0, button.height())));
  });
  return menu;
}

}  // namespace voxpile
