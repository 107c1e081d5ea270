// The push-to-talk key of voice mode: held, the microphone is open, as a transmitter's PTT. It is
// one of a few keys no contact key uses, named as the function keys dialog shows them.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class QKeyEvent;

namespace voxpile {

// "Right Ctrl", "Left Ctrl", "Right Alt", "F9" to "F12", "Insert", "Pause", "Scroll Lock".
const QStringList& pushToTalkKeyNames();
// The stored name when it is one of those, else the default "Right Ctrl".
QString usablePushToTalkKey(const QString& stored);
// Whether `event` is a press or release of the key `name`. The left and right Ctrl (and Alt) are
// told apart by the key the window system names; an event that names none (a synthetic one)
// counts for either side.
bool isPushToTalkKey(const QKeyEvent& event, QStringView name);

}  // namespace voxpile
