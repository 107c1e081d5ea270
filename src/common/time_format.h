// Session times as the training screen shows them.
#pragma once

#include <QString>
#include <QtGlobal>

namespace voxpile {

// "HH:MM:SS" of a session time in whole seconds: hours are not wrapped at 24 (7200 s gives
// "02:00:00", 100 hours give "100:00:00"); each part has at least two digits. A negative time
// shows as zero.
QString formatDuration(qint64 seconds);

}  // namespace voxpile
