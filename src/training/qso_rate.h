// The contact rate of a running session, in contacts per hour, from the session times of its
// latest unique contacts: with six or more, the latest six (five intervals); with fewer, all of
// them over the elapsed time.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace voxpile {

// How many of the latest unique contacts the rate looks at.
inline constexpr qsizetype kQsoRateWindow = 6;
// The rate text before a rate can be computed.
inline constexpr QStringView kNoQsoRate = u"--- QSOs/h";

// The rate text ("60.0 QSOs/h") for `recentTimes` (session seconds of the latest unique contacts,
// oldest first; only the latest kQsoRateWindow count) at `elapsedSeconds`: kNoQsoRate before the
// session time or the first contact, none when the contacts span no time (the shown text stays).
std::optional<QString> qsoRateText(qint64 elapsedSeconds, const QList<qint64>& recentTimes);

}  // namespace voxpile
