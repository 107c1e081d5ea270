/*
 * Keeps the selectable push-to-talk keys in one table, which supplies the names offered, the check
 * of a stored name and the matching of key events. Qt reports both Ctrl keys with the same key
 * code, so the native keysym tells the sides apart.
 */
#include "contest_run/push_to_talk_key.h"

#include <QKeyEvent>
#include <array>

#include "settings/app_settings.h"

namespace voxpile {

namespace {

// X11 keysyms of the two sides of a modifier.
constexpr quint32 kControlLeft = 0xffe3;
constexpr quint32 kControlRight = 0xffe4;
constexpr quint32 kAltRight = 0xffea;
constexpr quint32 kAltGraph = 0xfe03;

struct NamedKey {
  QStringView name;
  int key;
  quint32 side;  // the keysym of the side, 0 for a key with one side
};

constexpr std::array<NamedKey, 10> kKeys{{
    {u"Right Ctrl", Qt::Key_Control, kControlRight},
    {u"Left Ctrl", Qt::Key_Control, kControlLeft},
    {u"Right Alt", Qt::Key_AltGr, kAltRight},
    {u"F9", Qt::Key_F9, 0},
    {u"F10", Qt::Key_F10, 0},
    {u"F11", Qt::Key_F11, 0},
    {u"F12", Qt::Key_F12, 0},
    {u"Insert", Qt::Key_Insert, 0},
    {u"Pause", Qt::Key_Pause, 0},
    {u"Scroll Lock", Qt::Key_ScrollLock, 0},
}};

}  // namespace

// Built from the table on first use and kept until the program exits, so the returned reference
// stays valid.
const QStringList& pushToTalkKeyNames() {
  static const QStringList kNames = [] {
    QStringList names;
    for (const NamedKey& key : kKeys) names.append(key.name.toString());
    return names;
  }();
  return kNames;
}

QString usablePushToTalkKey(const QString& stored) {
  return pushToTalkKeyNames().contains(stored) ? stored
                                               : AppSettings::kDefaultPushToTalkKey.toString();
}

bool isPushToTalkKey(const QKeyEvent& event, QStringView name) {
  const quint32 native = event.nativeVirtualKey();
  for (const NamedKey& key : kKeys) {
    if (key.name != name) continue;
    if (key.side == kAltRight) {
      // Right Alt is AltGr on most layouts, plain Alt on some.
      return event.key() == Qt::Key_AltGr ||
             (event.key() == Qt::Key_Alt && (native == kAltRight || native == kAltGraph));
    }
    if (event.key() != key.key) return false;
    // For "Right Ctrl", keysym 0xffe4 matches, 0xffe3 does not, and 0 matches because no side was
    // reported.
    return key.side == 0 || native == 0 || native == key.side;
  }
  // A name missing from the table matches no event; usablePushToTalkKey replaces such a name with
  // the default.
  return false;
}

}  // namespace voxpile
