// The export menu of the review screens: one entry for each log format, in the format table's
// order, opening beneath the button it belongs to.
#pragma once

#include <QStringView>
#include <functional>

#include "training/log_formats.h"

class QMenu;
class QPushButton;

namespace voxpile {

// The menu's last entry, below the log formats: the session file for verification.
inline constexpr QStringView kExportSessionLabel = u"Export session for verification (.voxsession)\u2026";

// Gives `button` the export menu: clicking the button opens it beneath, and choosing an entry
// calls `chosen` with that entry's format. With `sessionChosen`, a last entry below a separator
// exports the whole session for verification. The menu is the button's child.
QMenu* addExportMenu(QPushButton& button, std::function<void(const LogFormat& format)> chosen,
                     std::function<void()> sessionChosen = {});

}  // namespace voxpile
