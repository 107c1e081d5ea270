// Small line icons drawn in code for the review screens, in a given colour, so they match the
// theme and need no image files.
#pragma once

#include <QColor>
#include <QIcon>

namespace voxpile::review_icons {

// A circular arrow turning back: "replay".
QIcon replay(const QColor& color);
// An arrow down onto a tray: "save a copy".
QIcon download(const QColor& color);

}  // namespace voxpile::review_icons
