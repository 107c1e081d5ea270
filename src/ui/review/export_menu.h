// The export menu of the review screens: one entry for each log format, in the format table's
// order, opening beneath the button it belongs to.
#pragma once

#include <functional>

#include "training/log_formats.h"

class QMenu;
class QPushButton;

namespace voxpile {

// Gives `button` the export menu: clicking the button opens it beneath, and choosing an entry
// calls `chosen` with that entry's format. The menu is the button's child.
QMenu* addExportMenu(QPushButton& button, std::function<void(const LogFormat& format)> chosen);

}  // namespace voxpile
