// The program's look (palette, font, style sheet) for as long as the object lives, and pictures
// of widgets kept when VOXPILE_SCREENSHOT_DIR names a folder.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QWidget>

#include "ui/widgets/theme.h"

namespace voxpile {

class ThemedApplication {
 public:
  ThemedApplication()
      : palette_(QApplication::palette()), font_(QApplication::font()), sheet_(qApp->styleSheet()) {
    theme::loadFonts();
    theme::apply(*qApp);
  }
  ~ThemedApplication() {
    qApp->setStyleSheet(sheet_);
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
  }
  ThemedApplication(const ThemedApplication&) = delete;
  ThemedApplication& operator=(const ThemedApplication&) = delete;

  // Saves a picture of `widget` as <name>.png in VOXPILE_SCREENSHOT_DIR, when it is set.
  static void keepPicture(QWidget& widget, const QString& name) {
    const QString dir = qEnvironmentVariable("VOXPILE_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }

 private:
  QPalette palette_;
  QFont font_;
  QString sheet_;
};

}  // namespace voxpile
