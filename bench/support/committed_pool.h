// The committed callsign pool for benchmarks, read straight from the file (the build directory
// links the assets beside the executable).
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace voxpile {

inline QStringList committedPool() {
  QFile file(QCoreApplication::applicationDirPath() +
             QStringLiteral("/assets/callsign/callsigns.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n');
}

}  // namespace voxpile
