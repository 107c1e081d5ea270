// Redaction of personal paths before they reach a log: the user's home directory (and any other
// account's home) becomes "~".
#pragma once

#include <QString>
#include <QVariant>

namespace voxpile {

// Replaces the home candidates everywhere, then the first POSIX home (/home/<name>, /Users/<name>)
// and the first Windows home (C:\Users\<name>).
QString redactPath(const QString& text);
// Like redactPath, but replaces every POSIX and Windows home, not only the first one.
QString redactText(const QString& text);
// Text goes through redactPath; maps keep their keys with redacted values; other lists become lists
// of redacted elements; everything else passes unchanged.
QVariant redactValue(const QVariant& value);

}  // namespace voxpile
